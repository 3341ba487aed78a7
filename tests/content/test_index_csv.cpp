/*
 * Runs a table of small texts through read_index_csv and compares the records that come back, in
 * order, with those written beside them. The equality and print functions at the top serve
 * EXPECT_EQ, which compares whole vectors and prints both sides when they differ.
 */
#include "content/index_csv.h"

#include <gtest/gtest.h>

namespace pondrix {

// Compares all six fields, so a value that slips into a neighbouring field fails the case.
bool operator==(const IndexRecord& a, const IndexRecord& b) {
  return a.number == b.number && a.package == b.package && a.picture == b.picture &&
         a.question == b.question && a.type_que == b.type_que && a.active == b.active;
}

// gtest calls this for the elements of a vector; the bars between the fields show where one value
// ends and the next begins.
void PrintTo(const IndexRecord& r, std::ostream* os) {
  *os << "{" << r.number << "|" << r.package << "|" << r.picture << "|" << r.question << "|"
      << r.type_que << "|" << r.active << "}";
}

namespace {

using Records = std::vector<IndexRecord>;

struct CsvCase {
  const char* what;
  std::string text;
  Records expected;
};

TEST(IndexCsv, ReadsRecordsAsTheirFilesWriteThem) {
  // Fields are counted in groups of six, even within one line: twelve give two records, eight give
  // one and drop the last two. In "two0000" the first three zeros turn into the comma and the
  // fourth stays, giving "two,0".
  const CsvCase cases[] = {
      {"the example line",
       "1|animals|zebra.png|Why do zebras have stripes000 and spots?|1|1\n",
       {{"1", "animals", "zebra.png", "Why do zebras have stripes, and spots?", "1", "1"}}},
      {"an apostrophe stands as it is",
       "2|animals|owl.png|Why don't owls sleep at night?|1|0\n",
       {{"2", "animals", "owl.png", "Why don't owls sleep at night?", "1", "0"}}},
      {"twelve fields are two records",
       "1|a|p1|q1|1|1|2|a|p2|q2|0|1\n",
       {{"1", "a", "p1", "q1", "1", "1"}, {"2", "a", "p2", "q2", "0", "1"}}},
      {"eight fields: the short last group is ignored",
       "1|a|p1|q1|1|1|2|a\n",
       {{"1", "a", "p1", "q1", "1", "1"}}},
      {"a run of two bars is one separator",
       "1||a|p1|q1|1|1\n",
       {{"1", "a", "p1", "q1", "1", "1"}}},
      {"five fields are no record", "1|a|p1|q1|1\n", {}},
      {"CRLF line ends belong to the line end, not to the last field",
       "1|a|p1|q1|1|1\r\n2|a|p2|q2|1|0\r\n",
       {{"1", "a", "p1", "q1", "1", "1"}, {"2", "a", "p2", "q2", "1", "0"}}},
      {"a missing final line feed still ends the last line",
       "1|a|p1|q1|1|1\n2|a|p2|q2|1|1",
       {{"1", "a", "p1", "q1", "1", "1"}, {"2", "a", "p2", "q2", "1", "1"}}},
      {"an empty file", "", {}},
      {"empty lines and bars alone", "\n\n||||\n", {}},
      {"every 000 becomes a comma, read left to right",
       "1|a|p|one000 two0000|000|1\n",
       {{"1", "a", "p", "one, two,0", ",", "1"}}},
      {"bytes are kept as read",
       "1|a|p|Pourquoi le z\xc3\xa8"
       "bre ?|1|1\n",
       {{"1", "a", "p",
         "Pourquoi le z\xc3\xa8"
         "bre ?",
         "1", "1"}}},
  };
  // EXPECT lets the remaining cases run after a failure, and `what` tells which one failed.
  for (const CsvCase& c : cases) {
    EXPECT_EQ(read_index_csv(c.text), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace pondrix
