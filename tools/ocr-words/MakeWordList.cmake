# cmake -DSOURCE=words -DOUTPUT=file -P MakeWordList.cmake
# Keeps the words of small letters only (names, abbreviations and possessives out: a name
# read as printed must not be "corrected" into another), of two letters or more, sorted as
# bytes, after the header line the engine checks.
file(STRINGS ${SOURCE} words REGEX "^[a-z][a-z]+$")
list(REMOVE_DUPLICATES words)
list(SORT words COMPARE STRING)
list(JOIN words "\n" text)
file(WRITE ${OUTPUT}.part "lumigrab-words 1\n${text}\n")
file(RENAME ${OUTPUT}.part ${OUTPUT})
