/*
 * Derives account and welcome-screen states from the stored identity fields.
 */
#include "identity.h"

bool Identity::isRegistered() const {
  return token && !token->isEmpty();
}

bool Identity::canSkipWelcome() const {
  return isRegistered() || entered;
}
