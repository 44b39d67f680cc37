#pragma once
#include <array>
#include <string_view>

#include "commands/command_table.h"

namespace pelmor::commands {

// The settings kept in the credential store instead of the settings table.
inline constexpr std::array<std::string_view, 6> kSecretSettingKeys = {
    "api_key",         "gateway_key",          "google_client_secret",
    "calendar_ics_url", "google_refresh_token", "google_access_token",
};

bool is_secret_setting(std::string_view key);

// get_settings, set_setting.
void register_settings_commands(CommandTable& table);

}  // namespace pelmor::commands
