/*
 * Builds the two starter texts as byte strings from fixed lists of lines, joined by one helper
 * that ends every line with CR LF. Neither function keeps state or reads anything, so they can be
 * called in any order and each call returns a fresh string with the same bytes.
 */
#include "documents/starter_texts.h"

#include <initializer_list>
#include <string_view>

namespace sb {

namespace {

// Appends each line in list order and puts "\r\n" after every one, the last included, so the text
// always ends with a line end; an empty list gives an empty string. Example: {"a", "b"} gives
// "a\r\nb\r\n", six bytes.
std::string with_crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (const std::string_view line : lines) {
    s.append(line);
    s.append("\r\n");
  }
  return s;
}

}  // namespace

// The names are the files' alone: written into a text, a route name that
// holds a keyword or "[generale]" would be read as a row or a section.
std::string starter_line_text() {
  // Every row keeps its blanks after the commas as written here, so the text holds the same bytes
  // on every call and every platform, and the CR LF ends come from with_crlf alone.
  return with_crlf({"-- a starter line of 5 km: docs/format.md tells every row",
                    "[generale]",
                    "lunghezza percorso,    5000",
                    "progressiva chilometrica uno,    0,    0,    0",
                    "progressiva chilometrica due,    0,    0,    0",
                    "progressiva chilometrica tre,    0,    0,    0",
                    "sfondo uno,    1",
                    "sfondo due,    0",
                    "sfondo tre,    0",
                    "ripetizione segnali 4 codici,    0,    0",
                    "[curve]",
                    "curvad4,   1500,   400",
                    "[pendenze]",
                    "pendenza,   1000,    5",
                    "pendenza,   3000,    0",
                    "[fine]"});
}

std::string starter_train_text() {
  // The empty "[codici]" header stands directly before "[fine]", so the text holds that section
  // with no rows in it.
  return with_crlf({"-- a starter train: two stations, a signal and a slowdown of 40 km/h",
                    "[generale]",
                    "numero vetture,    3",
                    "percentuale massa frenata,    100",
                    "sabbia,    100",
                    "orologio,    8   0   0",
                    "[aderenze]",
                    "aderenza,      0,   100",
                    "[vel_limite]",
                    "velocita,      0,    80",
                    "[stazioni]",
                    "stazione,    500,  2,  400,  0, 0, 0,  1,1,0,  4,1,1,    1,   8, 0, 0, PARTENZA",
                    "stazione,   4500,  2,  400,  1, 0, 0,  1,1,0,  2,1,1,    0,   8, 6, 0, ARRIVO",
                    "[rallentamenti]",
                    "rallentamento,   3000,   40,  200, 0,  0,  40",
                    "[segnali]",
                    "segnale,   1000,   2, 4, 0,  0, 0,    2,  1,0,0, 0",
                    "[codici]",
                    "[fine]"});
}

}  // namespace sb
