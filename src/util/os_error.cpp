/*
 * Joins strerror's description with the numeric code into one error message.
 */
#include "util/os_error.h"

#include <cstring>
#include <string>

namespace pelmor::util {

Error os_error(int code) {
  return make_error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
}

}  // namespace pelmor::util
