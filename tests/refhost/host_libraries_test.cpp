// The host's two libraries as the plug-in calls them: inquiries through handles, messages
// through rtoprintf, and the convergence summary read back by the host.
#include <gtest/gtest.h>

#include <string>

#include "host/wenkcore.h"
#include "host/wenkutils.h"
#include "refhost/convergence_summary.h"
#include "refhost/host_records.h"

namespace {

TEST(HostInquiries, ReadTheRecordBehindEachHandle) {
  rt_var_record integer{RT_VAR_INTEGER, 0}, fixedBinary{RT_VAR_BINARY, 1};
  EXPECT_EQ(varInqType(&integer), 3);
  EXPECT_EQ(varIsFixed(&integer), 0);
  EXPECT_EQ(varInqType(&fixedBinary), 5);
  EXPECT_NE(varIsFixed(&fixedBinary), 0);

  for (int relation = RT_EQN_EQ; relation <= RT_EQN_FREE; ++relation) {
    rt_eqn_record eqn{relation, 1};
    EXPECT_EQ(u3rgmt_c(&eqn), relation);
  }
  rt_eqn_record excluded{RT_EQN_LE, 0};
  EXPECT_EQ(u3rinc_c(&excluded), 0);
}

TEST(HostInquiries, NullHandlesGiveNeutralAnswers) {
  EXPECT_EQ(varInqType(nullptr), RT_VAR_CONTINUOUS);
  EXPECT_EQ(varIsFixed(nullptr), 0);
  EXPECT_EQ(u3rgmt_c(nullptr), RT_EQN_EQ);
  EXPECT_EQ(u3rinc_c(nullptr), 1);
}

TEST(HostMessages, ReachTheSinkAndIgnoreNulls) {
  std::string received;
  rt_message_sink sink{
      [](void* context, const char* text) { *static_cast<std::string*>(context) += text; },
      &received};
  rtoprintf(&sink, "first\n");
  rtoprintf(&sink, nullptr);
  rtoprintf(nullptr, "lost");
  rt_message_sink silent{nullptr, nullptr};
  rtoprintf(&silent, "nowhere");
  EXPECT_EQ(received, "first\n");
}

TEST(ConvergenceSummary, ReadsBackWhatThePlugInWrote) {
  rt_cvgsum_t* summary = rtocvgsum_create();
  int status = 0;
  double objective = 0.0;
  EXPECT_EQ(rtocvgsum_get_int_item(summary, "STATUS", &status), 0);

  rtocvgsum_set_int_item(summary, "STATUS", 8);
  rtocvgsum_set_int_item(summary, "STATUS", 1);
  rtocvgsum_set_real_item(summary, "FINAL_OBJ", -464.75);
  ASSERT_EQ(rtocvgsum_get_int_item(summary, "STATUS", &status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rtocvgsum_item_writes(summary, "STATUS"), 2);
  ASSERT_EQ(rtocvgsum_get_real_item(summary, "FINAL_OBJ", &objective), 1);
  EXPECT_DOUBLE_EQ(objective, -464.75);
  // The kinds are kept apart: an integer item is not a real one.
  EXPECT_EQ(rtocvgsum_get_real_item(summary, "STATUS", &objective), 0);

  rtocvgsum_clear(summary);
  EXPECT_EQ(rtocvgsum_get_int_item(summary, "STATUS", &status), 0);
  EXPECT_EQ(rtocvgsum_item_writes(summary, "STATUS"), 0);
  rtocvgsum_free(summary);

  rtocvgsum_set_int_item(nullptr, "STATUS", 1);  // a null summary is ignored
  EXPECT_EQ(rtocvgsum_get_int_item(nullptr, "STATUS", &status), 0);
}

}  // namespace
