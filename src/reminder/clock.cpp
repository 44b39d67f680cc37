/*
 * Reads the system clock as whole Unix seconds; duration_cast truncates any fraction.
 */
#include "reminder/clock.h"

#include <chrono>

namespace pelmor {

std::int64_t system_now() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace pelmor
