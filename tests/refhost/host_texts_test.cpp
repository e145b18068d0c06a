// The texts vexlin-host writes for others to read: names in CSV and JSON, and the close names it
// offers for a misspelt parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_result.h"
#include "solver_parameters.h"

namespace {

TEST(OutputFields, NamesSurviveCsvAndJson) {
  struct Case {
    std::string name, csv, json;
  };
  const Case cases[] = {
      {"X1", "X1", "X1"},
      {"A,B", "\"A,B\"", "A,B"},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\slash", "back\\\\slash"},
      {"tab\there", "tab\there", "tab\\u0009here"},
      {"line\nbreak", "\"line\nbreak\"", "line\\u000abreak"},
      // UTF-8 stays; a byte of another encoding becomes its Latin-1 character,
      // so the JSON text stays UTF-8.
      {"caf\xc3\xa9 \xf0\x9f\x93\x88", "caf\xc3\xa9 \xf0\x9f\x93\x88",
       "caf\xc3\xa9 \xf0\x9f\x93\x88"},
      {"caf\xe9", "caf\xe9", "caf\\u00e9"},
      {"cut \xe2\x82", "cut \xe2\x82", "cut \\u00e2\\u0082"},
      {"overlong \xc0\xaf", "overlong \xc0\xaf", "overlong \\u00c0\\u00af"},
      {"surrogate \xed\xa0\x80", "surrogate \xed\xa0\x80", "surrogate \\u00ed\\u00a0\\u0080"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refhost::csvField(c.name), c.csv);
    EXPECT_EQ(refhost::jsonEscape(c.name), c.json);
  }
}

TEST(CloseNames, TheClosestKindOfMatchWins) {
  const std::vector<std::string> names = {"IALG",  "ITLIM",  "ITRLOG",       "OPTCA",
                                          "OPTCR", "LOGDIR", "NODESELECTION"};
  struct Case {
    const char* typed;
    std::vector<std::string> offered;
  };
  const Case cases[] = {{"itlim", {"ITLIM"}},          // case only
                        {"ITLM", {"ITLIM"}},           // one edit, though IALG is two away
                        {"OPTC", {"OPTCA", "OPTCR"}},  // inside both
                        {"NODESEL", {"NODESELECTION"}},
                        {"IALX", {"IALG"}},
                        {"ZZZZZZ", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(refhost::closeNames(c.typed, names), c.offered);
  }
}

}  // namespace
