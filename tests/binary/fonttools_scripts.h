#pragma once
// Python scripts run with fontTools by the oracle tests.
#include <gtest/gtest.h>

#include <sstream>

#include "font_corpus.h"

namespace quillora::testing {

// Arguments: pairs of font files (sfnt or WOFF). Opens both with checksum
// checks that fail on any mismatch and prints, for each pair, "ok <second>"
// when they hold the same tables with the same bytes (head bytes 8-11 aside),
// else a line saying what differs.
inline constexpr const char* kCompareTablesScript = R"PY(
import sys
from fontTools.ttLib import TTFont
def tables(path):
    font = TTFont(path, checkChecksums=2, lazy=True, recalcTimestamp=False, recalcBBoxes=False)
    out = {}
    for tag in font.reader.keys():
        data = bytes(font.reader[tag])
        if tag == 'head' and len(data) >= 12:
            data = data[:8] + b'\0\0\0\0' + data[12:]
        out[tag] = data
    return out
args = sys.argv[1:]
for a, b in zip(args[0::2], args[1::2]):
    try:
        ta, tb = tables(a), tables(b)
    except Exception as e:
        print('error', b, repr(e))
        continue
    if sorted(ta) != sorted(tb):
        print('tags', b, sorted(ta), sorted(tb))
        continue
    diff = [t for t in ta if ta[t] != tb[t]]
    print(('differ ' + ' '.join(diff) + ' ' + b) if diff else ('ok ' + b))
)PY";

// Runs kCompareTablesScript on pairs (font, other file) and expects every pair
// to hold the same tables.
inline void expect_fonttools_sees_same_tables(const std::vector<std::pair<fs::path, fs::path>>& pairs) {
  std::vector<std::string> args;
  for (const auto& [a, b] : pairs) {
    args.push_back(a.string());
    args.push_back(b.string());
  }
  auto r = run_fonttools(kCompareTablesScript, args);
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");
  std::istringstream lines(r->out);
  std::string line;
  size_t seen = 0;
  while (std::getline(lines, line)) {
    ++seen;
    EXPECT_EQ(line.rfind("ok ", 0), 0u) << line;
  }
  EXPECT_EQ(seen, pairs.size());
}

// Arguments: flavor, then pairs (source font, destination). Saves each source
// with that flavor ("woff" or "woff2") without recompiling any table.
inline constexpr const char* kSaveFlavorScript = R"PY(
import sys
from fontTools.ttLib import TTFont
flavor = sys.argv[1]
args = sys.argv[2:]
for src, dst in zip(args[0::2], args[1::2]):
    font = TTFont(src, recalcTimestamp=False, recalcBBoxes=False)
    font.flavor = flavor
    font.save(dst, reorderTables=False)
)PY";

// Arguments: pairs (source font, WOFF2 destination). Writes each source as
// WOFF2 with glyf, loca and hmtx transformed.
inline constexpr const char* kWoff2TransformScript = R"PY(
import sys
from fontTools.ttLib import woff2
args = sys.argv[1:]
for src, packed in zip(args[0::2], args[1::2]):
    woff2.compress(src, packed, transform_tables={'glyf', 'loca', 'hmtx'})
)PY";

}  // namespace quillora::testing
