// A basis file written and read back through the callable interface at 10^4 and 10^5 columns,
// as every major iteration of the host does for its warm start. The names are bracketed and
// indexed the way a modelling system writes them; rows pair columns, so the optimal basis has
// basic columns, columns at either bound and nonbasic rows in every record kind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "optimizer/cpx.h"

namespace {

struct Solved {
  cpx_env* env = nullptr;
  cpx_lp* lp = nullptr;
  std::string file;
  explicit Solved(int ncols) {
    int status = 0;
    env = CPXopenCPLEX(&status);
    lp = CPXcreateprob(env, &status, "basis_bench");
    const int nrows = ncols / 2;
    std::vector<double> obj(ncols), lb(ncols, 0.0), ub(ncols, 10.0), rhs(nrows, 1.0);
    std::vector<char> sense(nrows, 'G');
    std::vector<int> beg(ncols), cnt(ncols, 1), ind(ncols);
    std::vector<double> val(ncols, 1.0);
    std::vector<std::string> colText(ncols), rowText(nrows);
    std::vector<char*> cols(ncols), rows(nrows);
    for (int j = 0; j < ncols; ++j) {
      obj[j] = j % 3 == 0 ? -1.0 : 1.0 + (j % 7);
      beg[j] = j;
      ind[j] = j / 2;
      colText[j] = "flow[" + std::to_string(j / 100) + ",'n" + std::to_string(j % 100) + "']";
      cols[j] = colText[j].data();
    }
    for (int i = 0; i < nrows; ++i) {
      rowText[i] = "balance[" + std::to_string(i) + "]";
      rows[i] = rowText[i].data();
    }
    CPXcopylpwnames(env, lp, ncols, nrows, 1, obj.data(), rhs.data(), sense.data(), beg.data(),
                    cnt.data(), ind.data(), val.data(), lb.data(), ub.data(), nullptr, cols.data(),
                    rows.data());
    CPXlpopt(env, lp);
    file = (std::filesystem::temp_directory_path() /
            ("basis_bench_" + std::to_string(getpid()) + "_" + std::to_string(ncols) + ".bas"))
               .string();
  }
  ~Solved() {
    std::remove(file.c_str());
    CPXfreeprob(env, &lp);
    CPXcloseCPLEX(&env);
  }
};

void BM_BasisWrite(benchmark::State& state) {
  Solved s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (CPXmbasewrite(s.env, s.lp, s.file.c_str()) != 0) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BasisRead(benchmark::State& state) {
  Solved s(static_cast<int>(state.range(0)));
  if (CPXmbasewrite(s.env, s.lp, s.file.c_str()) != 0) state.SkipWithError("write failed");
  for (auto _ : state) {
    if (CPXreadcopybase(s.env, s.lp, s.file.c_str()) != 0) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_BasisWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasisRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
