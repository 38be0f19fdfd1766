# Builds the one self-contained rack document: every line "<!-- inline NAME -->" in rack.html is
# replaced by the text of page/rack/NAME, so the page's sections stay files of their own while the
# product serves one document. Run as: cmake -DIN_DIR=... -DOUT=... -P InlinePage.cmake
file(READ "${IN_DIR}/rack.html" doc)
string(REGEX MATCHALL "<!-- inline [A-Za-z0-9_.-]+ -->" markers "${doc}")
foreach(marker IN LISTS markers)
    string(REGEX REPLACE "<!-- inline ([A-Za-z0-9_.-]+) -->" "\\1" name "${marker}")
    if(NOT EXISTS "${IN_DIR}/${name}")
        message(FATAL_ERROR "rack.html names ${name}, which page/rack/ does not hold")
    endif()
    file(READ "${IN_DIR}/${name}" text)
    string(REPLACE "${marker}" "${text}" doc "${doc}")
endforeach()
# The document starts with the UTF-8 byte-order mark: the app's web view on Linux reads the page
# as Windows-1252 despite its meta charset, and the mark is the one signal it honours first.
string(ASCII 239 187 191 bom)
file(WRITE "${OUT}.tmp" "${bom}${doc}")
file(RENAME "${OUT}.tmp" "${OUT}")
