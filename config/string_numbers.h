// The numbers of the numbered texts the editor shows, by name, so that each
// number is written once.  The texts themselves are in config/strings.cpp
// (and the sysop's SCRIVLET.STR); a range is named by its first number.
#pragma once

constexpr int kStringSetupLabelFirst = 63;   // 63..69: the setup menu's seven items
constexpr int kStringTagMethodFirst = 70;    // 70..75: the tagline choices by TAGMODE
constexpr int kStringTagSkipOnce = 76;       // no tagline for this message only
constexpr int kStringKeySpeedHelp = 77;      // 77..80: what the key speed does
constexpr int kStringSystemSpeed = 81;       // "A value of 0 will use the system default of"
constexpr int kStringNewValue = 82;          // "New Value>"
constexpr int kStringUsableKeys = 83;        // "Usable key files:"
constexpr int kStringLimitedNote = 84;       // 84..85: the sysop may have limited this
constexpr int kStringReplyWhen = 87;         // when to ask the reply question
constexpr int kStringSetupTitle = 89;        // 89..90: the setup menu's title
constexpr int kStringHeaderModes = 91;       // the header display choices
constexpr int kStringHeightNow = 92;         // the screen height the editor assumes
constexpr int kStringNewHeight = 93;         // "How many lines high is your screen?"
constexpr int kStringInsertMode = 94;        // "Insert Mode"
constexpr int kStringOverwriteMode = 95;     // "Overwrite Mode"
constexpr int kStringTaglinesChoice = 96;    // ", Taglines" on the exit menu
constexpr int kStringExitMenu = 97;          // Abort, Save, Resume, Defaults, Check Spelling
constexpr int kStringAreYouSure = 98;        // "Are you sure? [yN]"
constexpr int kStringTagPrompt = 101;        // tagline on this message?
constexpr int kStringNoQuoteText = 102;      // "No text available for quoting."
constexpr int kStringChatTitle = 103;        // the chat window's title
constexpr int kStringTitle = 104;            // "Title : " in the header
constexpr int kStringDestination = 105;      // "Dest  : " in the header
constexpr int kStringTime = 106;             // "Time  : " in the header
constexpr int kStringHelpHint = 107;         // "ESC to Save, CTRL-O for Help"
constexpr int kStringMaxLines = 108;         // "Max Lines :"
constexpr int kStringCouldNotOpen = 109;     // "Could not open"
constexpr int kStringNotifySysop = 110;      // "Please notify your sysop."
constexpr int kStringProgramHalted = 111;    // "Program halted."
constexpr int kStringSpellChoices = 112;     // Add, Suggested Spelling, Edit, Ignore, Quit
constexpr int kStringSpellLine = 113;        // "Line:" before the line being checked
constexpr int kStringSpellIgnore = 114;      // "Ignore from now on? [Y]"
constexpr int kStringSuggestions = 115;      // "Suggestions:"
constexpr int kStringWorking = 116;          // "Working...."
constexpr int kStringChooseHelp = 117;       // "Enter=Leave as is, #=Choose Spelling"
constexpr int kStringOwnSpelling = 118;      // "or Enter your own spelling."
constexpr int kStringWhichSpelling = 119;    // "Which Spelling?"
constexpr int kStringNewSpelling = 120;      // "New Spelling is :"
constexpr int kStringSpellCorrect = 121;     // "Correct? [Y]"
constexpr int kStringTopicsTitle = 122;      // the help topics' title
constexpr int kStringHelpNotFound = 123;     // "Help file not found!"
constexpr int kStringReturnToEditor = 124;   // "Press any key to return to the editor."
constexpr int kStringFileMissing = 125;      // tell the sysop the file above is missing
constexpr int kStringUsingDefaultKeys = 126; // "Attempting to use DEFAULT.KEY"
constexpr int kStringAnyKey = 127;           // "Press any key to continue."
constexpr int kStringCheckTitle = 128;       // check mode's heading
constexpr int kStringConfigDir = 129;        // "Config Directory is :"
constexpr int kStringDetailedQuestion = 130; // "Would you like a detailed display?"
constexpr int kStringNeedFilename = 131;     // "Need a filename to start up!"
constexpr int kStringTimeOut = 132;          // "Editor Time-Out"
constexpr int kStringNoUserInfo = 133;       // "WARNING: No User Information; Set ="
constexpr int kStringReplyQuestion = 134;    // "Do you want a reply to this message?"
constexpr int kStringReplyHelp = 135;        // the reply question's answers spelled out
constexpr int kStringReplyLabel = 136;       // "Reply : " in the message
constexpr int kStringReplyRequested = 137;   // 137..139: Requested, Not needed, If you want to
constexpr int kStringSelected = 140;         // " <-- Currently Selected"
constexpr int kStringNoneEntered = 141;      // "<<<None Entered>>>"
constexpr int kStringTagMenu = 142;          // Make, Erase, Choose, Quit a tagline
constexpr int kStringTagErase = 143;         // which tagline to erase
constexpr int kStringEnterTagline = 144;     // "Enter Tagline.  Press Ctrl-Z when finished."
constexpr int kStringSaveUnder = 145;        // which tagline to save under
constexpr int kStringSaveChanges = 146;      // "Do you want to save your changes? [Yn] >"
