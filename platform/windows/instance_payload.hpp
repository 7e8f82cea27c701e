#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/single_instance.hpp"

namespace corvane::platform {

// The data tag of the WM_COPYDATA message that carries a later start to the first instance.
inline constexpr unsigned long kInstanceDataTag = 1542;

// The data of that message. Arguments without a "|" travel as the plain text "cwd|arg0|arg1...",
// NUL-terminated; when one holds a "|", the length-prefixed frame travels instead, whose first
// byte is a NUL and so can never begin the text form.
std::string instance_payload(const InstanceMessage& message);
std::optional<InstanceMessage> read_instance_payload(std::string_view data);

}  // namespace corvane::platform
