/*
 * Maps each store failure to a fixed code string and builds the exception that carries that kind
 * beside its detail message.
 */
#include "features/settings/preference_store.h"

namespace vdl {

std::string_view code(PreferenceStoreFailure failure) {
  switch (failure) {
    case PreferenceStoreFailure::unreadable: return "STORE_UNREADABLE";
    case PreferenceStoreFailure::malformed: return "STORE_MALFORMED";
    case PreferenceStoreFailure::wrongType: return "STORE_WRONG_TYPE";
  }
  // Reached only for a value outside the three enumerators.
  return "STORE_UNKNOWN";
}

PreferenceStoreException::PreferenceStoreException(PreferenceStoreFailure kind, const std::string& detail)
    : std::runtime_error(detail), _kind(kind) {}

}  // namespace vdl
