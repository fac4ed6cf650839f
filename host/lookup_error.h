// The host's one exception type: a lookup that found nothing. The step dispatcher catches it,
// logs one line starting "lookup failed: " and carries on with the next behaviour.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

class LookupError : public std::runtime_error {
 public:
  explicit LookupError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace host
