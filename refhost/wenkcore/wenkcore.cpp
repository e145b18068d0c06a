#include <map>
#include <string>

#include "refhost/convergence_summary.h"

struct rt_cvgsum {
  std::map<std::string, int> ints;
  std::map<std::string, double> reals;
  std::map<std::string, int> writes;
};

extern "C" {

rt_cvgsum_t* rtocvgsum_create(void) { return new rt_cvgsum(); }

void rtocvgsum_free(rt_cvgsum_t* summary) { delete summary; }

void rtocvgsum_clear(rt_cvgsum_t* summary) {
  if (summary == nullptr) return;
  summary->ints.clear();
  summary->reals.clear();
  summary->writes.clear();
}

void rtocvgsum_set_int_item(rt_cvgsum_t* summary, const char* key, int value) {
  if (summary == nullptr || key == nullptr) return;
  summary->ints[key] = value;
  ++summary->writes[key];
}

void rtocvgsum_set_real_item(rt_cvgsum_t* summary, const char* key, double value) {
  if (summary == nullptr || key == nullptr) return;
  summary->reals[key] = value;
  ++summary->writes[key];
}

int rtocvgsum_get_int_item(const rt_cvgsum_t* summary, const char* key, int* value) {
  if (summary == nullptr || key == nullptr) return 0;
  auto it = summary->ints.find(key);
  if (it == summary->ints.end()) return 0;
  if (value != nullptr) *value = it->second;
  return 1;
}

int rtocvgsum_get_real_item(const rt_cvgsum_t* summary, const char* key, double* value) {
  if (summary == nullptr || key == nullptr) return 0;
  auto it = summary->reals.find(key);
  if (it == summary->reals.end()) return 0;
  if (value != nullptr) *value = it->second;
  return 1;
}

int rtocvgsum_item_writes(const rt_cvgsum_t* summary, const char* key) {
  if (summary == nullptr || key == nullptr) return 0;
  auto it = summary->writes.find(key);
  return it == summary->writes.end() ? 0 : it->second;
}

}  // extern "C"
