// The Secret Service store without a reachable service: every operation is an
// error value with the service's text, at once, never a crash or a wait.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/linux/secret_store.h"

namespace pelmor::platform::linux_impl {
namespace {

TEST(secret_store, without_a_secret_service_every_operation_fails_with_its_text) {
  // Set before libsecret's first use, which caches its connection.
  ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelmor-test-bus", 1), 0);
  SecretStore store;
  auto got = store.get("api_key");
  ASSERT_FALSE(got.ok());
  EXPECT_FALSE(got.error().message.empty());
  auto set = store.set("api_key", "sk-test");
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error().message, got.error().message);  // the service's text, not the secret
  auto removed = store.remove("api_key");
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().message, got.error().message);
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
