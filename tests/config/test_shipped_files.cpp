// The configuration files the distribution ships: each reads cleanly, and the
// ones that spell out the built-in behaviour change nothing when present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/keynames.h"
#include "config/keys.h"
#include "config/macros.h"
#include "config/settings.h"
#include "config/strings.h"
#include "support/temp_dir.h"

namespace {

std::string shipped(const std::string& name) {
    const char* source = std::getenv("SCRIVLET_SOURCE_DIR");
    return std::string(source ? source : ".") + "/dist/" + name;
}

KeyBindings read_keys(const std::string& name) {
    KeyBindings table;
    EXPECT_EQ(keys_read(shipped(name).c_str(), table, false), 0) << name;
    return table;
}

Settings read_settings(const std::string& name) {
    Settings settings;
    settings_reset(settings);
    EXPECT_EQ(settings_read(shipped(name).c_str(), settings, false), 0) << name;
    return settings;
}

// With DEFAULT.KEY in place a caller gets exactly the bindings the editor
// falls back to without it.
TEST(ShippedFiles, DefaultKeyFileIsTheBuiltinTable) {
    KeyBindings builtin;
    keys_builtin(builtin);
    KeyBindings file = read_keys("CONFIG/DEFAULT.KEY");
    EXPECT_STREQ(file.description, builtin.description);
    EXPECT_EQ(file.escaped_count, builtin.escaped_count);
    EXPECT_EQ(file.escaped_keys, builtin.escaped_keys);
    EXPECT_EQ(file.local_only, builtin.local_only);
    EXPECT_EQ(file.minimum_level, builtin.minimum_level);
    ASSERT_EQ(file.count(), builtin.count());
    for (size_t i = 0; i < builtin.bindings.size(); ++i) {
        EXPECT_EQ(file.bindings[i].bytes(), builtin.bindings[i].bytes()) << "binding " << i;
        EXPECT_EQ(file.bindings[i].function, builtin.bindings[i].function) << "binding " << i;
    }
}

// The two differences: the shipped file turns the ranked suggestions and
// the drafts on, the built-in defaults keep the plain order and no drafts.
TEST(ShippedFiles, DefaultSettingsFileIsTheBuiltinDefaultsButRankedSpellingAndDrafts) {
    Settings defaults;
    settings_reset(defaults);
    Settings shipped = read_settings("CONFIG/DEFAULT.DEF");
    EXPECT_EQ(defaults.SPELLRANK, 0);
    EXPECT_EQ(shipped.SPELLRANK, 1);
    shipped.SPELLRANK = defaults.SPELLRANK;
    EXPECT_EQ(defaults.DRAFTS, 0);
    EXPECT_EQ(shipped.DRAFTS, 1);
    shipped.DRAFTS = defaults.DRAFTS;
    EXPECT_TRUE(shipped == defaults);
}

TEST(ShippedFiles, PresetsSetWhatTheyPromise) {
    Settings sbbs = read_settings("CONFIG/SBBS.DEF");
    EXPECT_EQ(sbbs.COLORFMT, 1);  // Ctrl-A colour codes
    EXPECT_EQ(sbbs.SETUP, 2);
    EXPECT_EQ(sbbs.RESULT, 1);    // RESULT.ED
    Settings local = read_settings("CONFIG/LOCAL.DEF");
    EXPECT_EQ(local.LOCAL, 1);
    EXPECT_EQ(local.SCRIVLETMACROS, 1);
    EXPECT_EQ(local.LINES[0], -1);
    EXPECT_EQ(local.CHATKEY, kModCtrl | kModAlt);
    EXPECT_EQ(sbbs.SPELLRANK, 1);
    EXPECT_EQ(local.SPELLRANK, 1);
    EXPECT_EQ(sbbs.DRAFTS, 1);
    EXPECT_EQ(local.DRAFTS, 1);

    KeyBindings builtin;
    keys_builtin(builtin);
    KeyBindings sbbs_keys = read_keys("CONFIG/SBBS.KEY");
    // The preset keeps every default binding and adds the VT220 keys.
    for (const KeyBinding& binding : builtin.bindings) {
        EXPECT_EQ(keys_function_for(sbbs_keys, binding.bytes()), binding.function);
    }
    EXPECT_EQ(keys_function_for(sbbs_keys, "\x1b[3~"), function_code_by_name("DELETE CHARACTER"));
    EXPECT_EQ(keys_function_for(sbbs_keys, "\x1b[5~"), function_code_by_name("CURSOR PAGE UP"));

    KeyBindings local_keys = read_keys("CONFIG/LOCAL.KEY");
    EXPECT_TRUE(local_keys.local_only);
    EXPECT_EQ(keys_function_for(local_keys, std::string("\0\x48", 2)), function_code_by_name("CURSOR UP"));
    KeyBindings other = read_keys("CONFIG/OTHER.KEY");
    EXPECT_FALSE(other.local_only);
    EXPECT_EQ(keys_function_for(other, "\x1b[2~"), function_code_by_name("TOGGLE INSERT STATE"));
}

// Today's clients send DEL for Backspace: DEFAULT.KEY keeps it as DELETE
// CHARACTER, the PC keyboard's Delete, and MODERN.KEY makes it Backspace,
// with the editing keys as xterm and PuTTY send them and every other
// default binding kept.  The DOS distribution's copy binds the same.
TEST(ShippedFiles, ModernKeysMakeDelABackspace) {
    const int kBackspace = function_code_by_name("BACKSPACE");
    const int kDelete = function_code_by_name("DELETE CHARACTER");
    const int kHome = function_code_by_name("CURSOR START OF LINE");
    const int kEnd = function_code_by_name("CURSOR END OF LINE");
    EXPECT_EQ(keys_function_for(read_keys("CONFIG/DEFAULT.KEY"), "\x7f"), kDelete);

    KeyBindings builtin;
    keys_builtin(builtin);
    const KeyBindings modern = read_keys("CONFIG/MODERN.KEY");
    EXPECT_FALSE(modern.local_only);
    EXPECT_EQ(modern.minimum_level, 0);
    const struct {
        const char* keys;
        int function;
    } cases[] = {
        {"\x08", kBackspace},   {"\x7f", kBackspace}, {"\x1b[3~", kDelete}, {"\x1b[H", kHome},
        {"\x1bOH", kHome},      {"\x1b[1~", kHome},   {"\x1b[7~", kHome},   {"\x1b[F", kEnd},
        {"\x1bOF", kEnd},       {"\x1b[4~", kEnd},    {"\x1b[8~", kEnd},
        {"\x1b[2~", function_code_by_name("TOGGLE INSERT STATE")},
        {"\x1b[5~", function_code_by_name("CURSOR PAGE UP")},
        {"\x1b[6~", function_code_by_name("CURSOR PAGE DOWN")},
    };
    for (const auto& c : cases) EXPECT_EQ(keys_function_for(modern, c.keys), c.function) << c.keys + 1;
    for (const KeyBinding& binding : builtin.bindings) {
        if (binding.bytes() == "\x7f") continue;
        EXPECT_EQ(keys_function_for(modern, binding.bytes()), binding.function) << binding.bytes();
    }

    const KeyBindings dos = read_keys("../dos/dist/MODERN.KEY");
    EXPECT_STREQ(dos.description, modern.description);
    ASSERT_EQ(dos.count(), modern.count());
    for (const KeyBinding& binding : modern.bindings)
        EXPECT_EQ(keys_function_for(dos, binding.bytes()), binding.function) << binding.bytes();
}

TEST(ShippedFiles, MacroExamplesLoadWithTheirKinds) {
    KeyNames names;
    Macros macros;
    EXPECT_EQ(macros_load(macros, names, shipped("MACROS.LCL").c_str()), 4);
    struct Case {
        const char* name;
        int kind;
        std::string text;
    } cases[] = {
        {"$F1", kMacroLiteral, "\r-- \rThe Sysop\r"},
        {"F2", kMacroKeystrokes, "Hello, and thanks for writing.  "},
        {"F8", kMacroBatch,
         "echo \"Logged in:\"\r\nwho\r\nprintf '\\nPress Enter to return to the editor. '\r\nread -r answer\r\n"},
        {"^D", kMacroLiteral, "Kind regards from the sysop.\r"},
    };
    for (const Case& c : cases) {
        const LocalMacro* macro = macro_by_name(macros, c.name);
        ASSERT_NE(macro, nullptr) << c.name;
        EXPECT_EQ(macro->kind, c.kind) << c.name;
        EXPECT_EQ(macro->text, c.text) << c.name;
    }
}

// SCRIVLET.STR as the build writes it: every text at its line, so that
// loading it replaces nothing until the sysop changes a line.
TEST(ShippedFiles, WrittenStringFileRepeatsEveryText) {
    TempDir dir;
    ASSERT_TRUE(write_builtin_strings(dir.file("SCRIVLET.STR").c_str()));
    std::string expected;
    for (int number = 0; number <= kLastOverridable; ++number) expected += std::string(builtin_string(number)) + "\r\n";
    EXPECT_EQ(dir.read("SCRIVLET.STR"), expected);
    StringTable strings;
    EXPECT_EQ(strings.load_overrides(dir.file("SCRIVLET.STR").c_str()), 0);
}

}  // namespace
