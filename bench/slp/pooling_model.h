// A generated pooling model for the driver's benchmarks: bilinear quality rows over pools,
// products and sources, sized by its three counts.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "refhost/nonlinear_problem.h"

namespace bench {

using refhost::kInfinity;
using refhost::NlRow;
using refhost::NlVariable;

// Sources of one sulphur quality each feed pools (six each) or products directly (five each);
// the run starts with every pool at quality 2 sending 5 to every product;
// pools feed every product. Variables: the pools' qualities p, then the flows source to pool f,
// pool to product x and source to product y. Rows: each pool's quality (p Σx = Σ q f) and
// balance, each product's quality (Σ p x + Σ q y <= Q (Σ x + Σ y)) and demand, each source's
// supply. Minimize cost less revenue.
class Pooling : public refhost::NonlinearProblem {
 public:
  Pooling(int pools, int products, int sources) : P_(pools), T_(products), S_(sources) {
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int s = 0; s < S_; ++s) {
      quality_.push_back(0.5 + 3.5 * u(engine));
      cost_.push_back(5.0 + 11.0 * u(engine));
      supply_.push_back(100.0 + 500.0 * u(engine));
    }
    for (int t = 0; t < T_; ++t) {
      limit_.push_back(1.5 + 2.0 * u(engine));
      price_.push_back(9.0 + 9.0 * u(engine));
      demand_.push_back(50.0 + 150.0 * u(engine));
    }
    for (int p = 0; p < P_; ++p) {
      for (int k = 0; k < 6; ++k) poolSources_.push_back((p * 7 + k * 5) % S_);
    }
    for (int t = 0; t < T_; ++t) {
      for (int k = 0; k < 5; ++k) productSources_.push_back((t * 3 + k * 11) % S_);
    }
    build();
  }

  const std::string& name() const override { return name_; }
  const std::vector<NlVariable>& variables() const override { return vars_; }
  const std::vector<NlRow>& rows() const override { return rows_; }
  const std::vector<refhost::OrderedSet>& sets() const override { return sets_; }
  const std::string& objectiveName() const override { return name_; }
  bool maximize() const override { return false; }
  const refhost::SparsePattern& jacobianPattern() const override { return pattern_; }
  const std::vector<int>& objectivePattern() const override { return objectiveColumns_; }

  bool evaluate(const double* x, double& f, double* g, std::string&) override {
    f = 0.0;
    for (std::size_t k = 0; k < objectiveColumns_.size(); ++k) {
      f += objective_[k] * x[objectiveColumns_[k]];
    }
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
      double v = 0.0;
      for (int e = pattern_.start[i]; e < pattern_.start[i + 1]; ++e) {
        v += linear_[e] * x[pattern_.columns[e]];
        if (partner_[e] >= 0) v += bilinear_[e] * x[pattern_.columns[e]] * x[partner_[e]];
      }
      g[i] = v;
    }
    return true;
  }

  bool evaluateWithDerivatives(const double* x, double& f, double* g, double* df, double* jac,
                               std::string& error) override {
    evaluate(x, f, g, error);
    for (std::size_t k = 0; k < objective_.size(); ++k) df[k] = objective_[k];
    // A bilinear term b x p sits at x's entry, with p as its partner: d/dx = b p there, and
    // d/dp, at p's entry of the row, the sum of b x over the entries whose partner p is.
    for (int e = 0; e < pattern_.entries(); ++e) {
      jac[e] = linear_[e] + (partner_[e] >= 0 ? bilinear_[e] * x[partner_[e]] : 0.0);
    }
    for (const auto& [row, entry] : poolEntries_) {
      const int pool = pattern_.columns[entry];
      double sum = 0.0;
      for (int e = pattern_.start[row]; e < pattern_.start[row + 1]; ++e) {
        if (partner_[e] == pool) sum += bilinear_[e] * x[pattern_.columns[e]];
      }
      jac[entry] = sum;
    }
    return true;
  }

 private:
  int p(int pool) const { return pool; }
  int f(int pool, int k) const { return P_ + pool * 6 + k; }
  int xv(int pool, int product) const { return P_ + 6 * P_ + pool * T_ + product; }
  int y(int product, int k) const { return P_ + 6 * P_ + P_ * T_ + product * 5 + k; }

  // One row: entries of (column, linear coefficient, bilinear coefficient, partner).
  struct Entry {
    int column;
    double linear, bilinear;
    int partner;
  };
  void addRow(const std::string& rowName, double lower, double upper, bool nonlinear,
              const std::vector<Entry>& entries) {
    rows_.push_back({rowName, lower, upper, nonlinear});
    for (const Entry& e : entries) {
      pattern_.columns.push_back(e.column);
      linear_.push_back(e.linear);
      bilinear_.push_back(e.bilinear);
      partner_.push_back(e.partner);
    }
    pattern_.start.push_back(pattern_.entries());
  }

  void build() {
    for (int pool = 0; pool < P_; ++pool) {
      vars_.push_back({"p" + std::to_string(pool), 0.5, 4.0, RT_VAR_CONTINUOUS, 2.0, true});
    }
    for (int pool = 0; pool < P_; ++pool) {
      for (int k = 0; k < 6; ++k) {
        vars_.push_back({"f" + std::to_string(pool) + "_" + std::to_string(k), 0.0, kInfinity,
                         RT_VAR_CONTINUOUS, 5.0 * T_ / 6.0, false});
      }
    }
    for (int pool = 0; pool < P_; ++pool) {
      for (int t = 0; t < T_; ++t) {
        vars_.push_back({"x" + std::to_string(pool) + "_" + std::to_string(t), 0.0, kInfinity,
                         RT_VAR_CONTINUOUS, 5.0, true});
      }
    }
    for (int t = 0; t < T_; ++t) {
      for (int k = 0; k < 5; ++k) {
        vars_.push_back({"y" + std::to_string(t) + "_" + std::to_string(k), 0.0, kInfinity,
                         RT_VAR_CONTINUOUS, 0.0, false});
      }
    }
    for (int pool = 0; pool < P_; ++pool) {
      std::vector<Entry> quality, balance;
      // p Σ_t x = Σ_s q f: the bilinear p x at both of its entries.
      for (int t = 0; t < T_; ++t) {
        quality.push_back({xv(pool, t), 0.0, 1.0, p(pool)});
        balance.push_back({xv(pool, t), -1.0, 0.0, -1});
      }
      quality.push_back({p(pool), 0.0, 0.0, -1});
      for (int k = 0; k < 6; ++k) {
        quality.push_back({f(pool, k), -quality_[poolSources_[pool * 6 + k]], 0.0, -1});
        balance.push_back({f(pool, k), 1.0, 0.0, -1});
      }
      addRow("quality" + std::to_string(pool), 0.0, 0.0, true, quality);
      addRow("balance" + std::to_string(pool), 0.0, 0.0, false, balance);
    }
    for (int t = 0; t < T_; ++t) {
      std::vector<Entry> quality, demand;
      for (int pool = 0; pool < P_; ++pool) {
        quality.push_back({xv(pool, t), -limit_[t], 1.0, p(pool)});
        demand.push_back({xv(pool, t), 1.0, 0.0, -1});
      }
      for (int k = 0; k < 5; ++k) {
        const int s = productSources_[t * 5 + k];
        quality.push_back({y(t, k), quality_[s] - limit_[t], 0.0, -1});
        demand.push_back({y(t, k), 1.0, 0.0, -1});
      }
      for (int pool = 0; pool < P_; ++pool) quality.push_back({p(pool), 0.0, 0.0, -1});
      addRow("spec" + std::to_string(t), -kInfinity, 0.0, true, quality);
      addRow("demand" + std::to_string(t), -kInfinity, demand_[t], false, demand);
    }
    for (int s = 0; s < S_; ++s) {
      std::vector<Entry> supply;
      for (int pool = 0; pool < P_; ++pool) {
        for (int k = 0; k < 6; ++k) {
          if (poolSources_[pool * 6 + k] == s) supply.push_back({f(pool, k), 1.0, 0.0, -1});
        }
      }
      for (int t = 0; t < T_; ++t) {
        for (int k = 0; k < 5; ++k) {
          if (productSources_[t * 5 + k] == s) supply.push_back({y(t, k), 1.0, 0.0, -1});
        }
      }
      if (!supply.empty())
        addRow("supply" + std::to_string(s), -kInfinity, supply_[s], false, supply);
    }
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
      for (int e = pattern_.start[i]; e < pattern_.start[i + 1]; ++e) {
        if (pattern_.columns[e] < P_) poolEntries_.push_back({i, e});
      }
    }
    for (int pool = 0; pool < P_; ++pool) {
      for (int k = 0; k < 6; ++k) {
        objectiveColumns_.push_back(f(pool, k));
        objective_.push_back(cost_[poolSources_[pool * 6 + k]]);
      }
    }
    for (int pool = 0; pool < P_; ++pool) {
      for (int t = 0; t < T_; ++t) {
        objectiveColumns_.push_back(xv(pool, t));
        objective_.push_back(-price_[t]);
      }
    }
    for (int t = 0; t < T_; ++t) {
      for (int k = 0; k < 5; ++k) {
        objectiveColumns_.push_back(y(t, k));
        objective_.push_back(cost_[productSources_[t * 5 + k]] - price_[t]);
      }
    }
  }

  int P_, T_, S_;
  std::string name_ = "pooling";
  std::vector<double> quality_, cost_, supply_, limit_, price_, demand_;
  std::vector<int> poolSources_, productSources_;
  std::vector<NlVariable> vars_;
  std::vector<NlRow> rows_;
  std::vector<refhost::OrderedSet> sets_;
  refhost::SparsePattern pattern_;
  std::vector<double> linear_, bilinear_;
  std::vector<int> partner_;
  std::vector<std::pair<int, int>> poolEntries_;  // (row, entry) of each pool quality p
  std::vector<int> objectiveColumns_;
  std::vector<double> objective_;
};

}  // namespace bench
