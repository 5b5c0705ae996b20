# Writes a header holding the bytes of each file as an array, so the page's
# own files (HTML, style, script) go into the program as they are, with no
# quoting to get wrong. Run with -DOUT=header -DFILES="a;b;c".
set(body "// Written by cmake/embed_files.cmake from the files under src/view/; do not edit.\n#pragma once\n\n#include <string_view>\n\nnamespace sb::view_files {\n\n")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER ${name} id)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${hex}")
  # Lines of 16 bytes keep the header readable and compilers at ease.
  string(REGEX REPLACE "(('[^']+',){16})" "\\1\n" chars "${chars}")
  string(APPEND body "inline constexpr char ${id}_bytes[] = {\n${chars}'\\0'};\n")
  string(APPEND body "inline constexpr std::string_view ${id}{${id}_bytes, ${bytes}};\n\n")
endforeach()
string(APPEND body "}  // namespace sb::view_files\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
