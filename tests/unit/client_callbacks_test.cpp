// The client's control and message callbacks: registration, the null client, the LP callback
// that may stop the current solver, the message function, and a destroyed solver never being
// reached by a late callback.
#include "callbacks/client_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refhost/convergence_summary.h"
#include "solver/tzmcplex.h"
#include "tzmcplex_inspector.h"

namespace {

class Control : public ITZM_CplexControlCallBack {
 public:
  explicit Control(bool answer = true) : answer(answer) {}
  bool ContinueSolving() override {
    ++calls;
    return answer;
  }
  bool answer;
  int calls = 0;
};

class Messages : public ITZM_CplexControlMsgCallBack {
 public:
  struct Received {
    std::string text;
    int first, second;
  };
  int DisplayMessage(const char* text, int first, int second) override {
    received.push_back({text, first, second});
    return 17;  // ignored by the library
  }
  std::vector<Received> received;
};

// The registrations are process-wide and cannot be withdrawn by a client: each test starts
// and ends with none, so that no test leaves an object behind that dies with it.
class ClientCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClientCallBacks();
    summary = rtocvgsum_create();
    solver.setConvergenceSummary(summary);
    SetCurrentSolver(&solver);
  }
  void TearDown() override {
    ResetClientCallBacks();
    rtocvgsum_free(summary);
  }

  static int lpCallback() { return CplexLpCallback(nullptr, nullptr, 0, nullptr); }
  int statusWrites() const { return rtocvgsum_item_writes(summary, "STATUS"); }
  int status() const {
    int value = -1;
    return rtocvgsum_get_int_item(summary, "STATUS", &value) ? value : -1;
  }

  TZMCplex solver;
  rt_cvgsum_t* summary = nullptr;
};

TEST_F(ClientCallbacks, ANullRegistrationIsRefusedAndKeepsTheEarlierOne) {
  EXPECT_FALSE(TZMCplexRegisterClientCallBack(nullptr));
  EXPECT_FALSE(TZMCplexRegisterClientMsgCallBack(nullptr));
  EXPECT_EQ(lpCallback(), 0);  // still nothing registered

  Control a;
  Messages ma;
  EXPECT_TRUE(TZMCplexRegisterClientCallBack(&a));
  EXPECT_TRUE(TZMCplexRegisterClientMsgCallBack(&ma));
  EXPECT_FALSE(TZMCplexRegisterClientCallBack(nullptr));
  EXPECT_FALSE(TZMCplexRegisterClientMsgCallBack(nullptr));
  lpCallback();
  CplexMessageFunction(nullptr, "hello");
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(ma.received.size(), 1u);
}

TEST_F(ClientCallbacks, ALaterRegistrationReplacesTheEarlierOne) {
  Control a, b;
  Messages ma, mb;
  TZMCplexRegisterClientCallBack(&a);
  TZMCplexRegisterClientCallBack(&b);
  TZMCplexRegisterClientMsgCallBack(&ma);
  TZMCplexRegisterClientMsgCallBack(&mb);
  lpCallback();
  CplexMessageFunction(nullptr, "hello");
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(b.calls, 1);
  EXPECT_TRUE(ma.received.empty());
  EXPECT_EQ(mb.received.size(), 1u);
}

TEST_F(ClientCallbacks, TheLpCallbackStopsOnlyWhenAConsultedClientSaysSo) {
  struct Case {
    const char* what;
    bool registered;
    bool nullClient;
    bool answer;
    int result;
    int consulted;
    bool stops;
  };
  const Case cases[] = {
      {"no client", false, false, false, 0, 0, false},
      {"no client, null client on", false, true, false, 0, 0, false},
      {"client goes on", true, false, true, 0, 1, false},
      {"client stops", true, false, false, -1, 1, true},
      {"client would stop, null client on", true, true, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClientCallBacks();
    TZMCplex current;
    rt_cvgsum_t* own = rtocvgsum_create();
    current.setConvergenceSummary(own);
    SetCurrentSolver(&current);
    Control control(c.answer);
    if (c.registered) TZMCplexRegisterClientCallBack(&control);
    if (c.nullClient) TZMCplexRegisterNullClientCallBack();

    EXPECT_EQ(CplexLpCallback(nullptr, nullptr, 0, nullptr), c.result);
    EXPECT_EQ(control.calls, c.consulted);
    EXPECT_EQ(TZMCplexInspector::stopped(current), c.stops);
    int value = -1;
    EXPECT_EQ(rtocvgsum_get_int_item(own, "STATUS", &value), c.stops ? 1 : 0);
    if (c.stops) {
      EXPECT_EQ(value, 8);
    }
    rtocvgsum_free(own);
    ResetClientCallBacks();
  }
}

TEST_F(ClientCallbacks, AStopMarksTheCurrentSolverOnly) {
  TZMCplex other;
  rt_cvgsum_t* otherSummary = rtocvgsum_create();
  other.setConvergenceSummary(otherSummary);
  Control stop(false);
  TZMCplexRegisterClientCallBack(&stop);

  EXPECT_EQ(lpCallback(), -1);
  EXPECT_EQ(status(), 8);
  EXPECT_TRUE(TZMCplexInspector::stopped(solver));
  EXPECT_FALSE(TZMCplexInspector::stopped(other));
  EXPECT_EQ(rtocvgsum_item_writes(otherSummary, "STATUS"), 0);

  // The flag stays once set; a client that now goes on does not clear it.
  stop.answer = true;
  EXPECT_EQ(lpCallback(), 0);
  EXPECT_TRUE(TZMCplexInspector::stopped(solver));
  EXPECT_EQ(statusWrites(), 1);
  rtocvgsum_free(otherSummary);
}

TEST_F(ClientCallbacks, SwitchingTheNullClientOffRestoresBothRegistrations) {
  Control control;
  Messages messages;
  TZMCplexRegisterClientCallBack(&control);
  TZMCplexRegisterClientMsgCallBack(&messages);

  TZMCplexRegisterNullClientCallBack();
  EXPECT_EQ(lpCallback(), 0);
  CplexMessageFunction(nullptr, "dropped");
  EXPECT_EQ(control.calls, 0);
  EXPECT_TRUE(messages.received.empty());

  TZMCplexUnRegisterNullClientCallBack();
  lpCallback();
  CplexMessageFunction(nullptr, "delivered");
  EXPECT_EQ(control.calls, 1);
  ASSERT_EQ(messages.received.size(), 1u);
  EXPECT_EQ(messages.received[0].text, "delivered");
}

TEST_F(ClientCallbacks, EveryMessageArrivesUnchangedWith256And1) {
  Messages messages;
  CplexMessageFunction(nullptr, "before any registration");  // dropped
  TZMCplexRegisterClientMsgCallBack(&messages);
  const std::string texts[] = {"Iteration log . . .\n", "", "100% %s %n \t",
                               std::string(5000, 'x')};
  int handle = 0;
  for (const std::string& text : texts) CplexMessageFunction(&handle, text.c_str());
  ASSERT_EQ(messages.received.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(messages.received[i].text, texts[i]);
    EXPECT_EQ(messages.received[i].first, 256);
    EXPECT_EQ(messages.received[i].second, 1);
  }
}

TEST_F(ClientCallbacks, AStopWithoutACurrentSolverOrSummaryOnlyStops) {
  Control stop(false);
  TZMCplexRegisterClientCallBack(&stop);
  SetCurrentSolver(nullptr);
  EXPECT_EQ(lpCallback(), -1);
  EXPECT_EQ(statusWrites(), 0);
  EXPECT_FALSE(TZMCplexInspector::stopped(solver));

  TZMCplex unsummarized;  // its summary was never set
  SetCurrentSolver(&unsummarized);
  EXPECT_EQ(lpCallback(), -1);
  EXPECT_TRUE(TZMCplexInspector::stopped(unsummarized));
}

TEST_F(ClientCallbacks, AThrowingClientDoesNotUnwindThroughTheOptimizer) {
  struct ThrowingControl : ITZM_CplexControlCallBack {
    bool ContinueSolving() override { throw std::string("client failure"); }
  } control;
  struct ThrowingMessages : ITZM_CplexControlMsgCallBack {
    int DisplayMessage(const char*, int, int) override { throw 1; }
  } messages;
  TZMCplexRegisterClientCallBack(&control);
  TZMCplexRegisterClientMsgCallBack(&messages);
  EXPECT_EQ(lpCallback(), 0);  // taken as "go on": the failure is the client's, not a stop
  EXPECT_FALSE(TZMCplexInspector::stopped(solver));
  CplexMessageFunction(nullptr, "text");
}

TEST_F(ClientCallbacks, DestroyingTheCurrentSolverClearsIt) {
  auto* doomed = new TZMCplex();
  SetCurrentSolver(doomed);
  doomed->destroy();
  EXPECT_EQ(CurrentSolver(), nullptr);

  // A late stop request then reaches no freed memory.
  Control stop(false);
  TZMCplexRegisterClientCallBack(&stop);
  EXPECT_EQ(lpCallback(), -1);

  // Destroying another solver leaves the current one alone.
  SetCurrentSolver(&solver);
  delete new TZMCplex();
  EXPECT_EQ(CurrentSolver(), &solver);
}

TEST(ClientInterfaces, CopyingAndAssigningSetUpOnlyTheObject) {
  struct Counting : ITZM_CplexControlCallBack {
    explicit Counting(int n) : n(n) {}
    bool ContinueSolving() override { return n > 0; }
    int n;
  };
  Counting a(1), b(0);
  ITZM_CplexControlCallBack& base = b;
  EXPECT_EQ(&(base = a), &base);
  Counting c(a);
  EXPECT_TRUE(c.ContinueSolving());

  struct Printing : ITZM_CplexControlMsgCallBack {
    int DisplayMessage(const char*, int, int) override { return 0; }
  } p, q;
  ITZM_CplexControlMsgCallBack& mbase = q;
  EXPECT_EQ(&(mbase = p), &mbase);
  Printing r(p);
  EXPECT_EQ(r.DisplayMessage("", 256, 1), 0);
}

}  // namespace
