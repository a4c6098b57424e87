# The text files of the Windows zip with CR LF line ends, as Windows editors
# and the sysop's tools expect them; a file that has them already stays as
# it is.  Run with -DDIR=<the zip's folder> -P crlf.cmake.  SCRIVLET.KEY is
# the key-name table, binary, and is left alone.
file(GLOB texts ${DIR}/README.TXT ${DIR}/MACROS.LCL ${DIR}/CONFIG/*.DEF ${DIR}/CONFIG/*.KEY ${DIR}/SAMPLES/*.md
     ${DIR}/SAMPLES/*.LST ${DIR}/DOS/*.DEF ${DIR}/DOS/*.KEY ${DIR}/DOS/*.DOC ${DIR}/DOS/*.LCL ${DIR}/DOS/*.BBS)
list(FILTER texts EXCLUDE REGEX "/SCRIVLET\\.KEY$")
foreach(text ${texts})
  file(READ ${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${text} "${content}")
endforeach()
