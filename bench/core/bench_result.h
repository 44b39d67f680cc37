#pragma once
// Benchmarks stop at the first failure of their set-up: a store error becomes
// a std::runtime_error naming the step.
#include <stdexcept>
#include <string>
#include <utility>

#include "util/result.h"

namespace pelmor::bench {

inline void check(const Result<void>& r, const char* what) {
  if (!r) throw std::runtime_error(std::string(what) + ": " + r.error().message);
}

template <class T>
T take(Result<T> r, const char* what) {
  if (!r) throw std::runtime_error(std::string(what) + ": " + r.error().message);
  return std::move(*r);
}

}  // namespace pelmor::bench
