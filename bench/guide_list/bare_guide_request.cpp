/*
 * Builds the envelopes that the guide list, a guide's detail and the LER catalog send, from the
 * company and operational context selected in a session store. It then posts one envelope over
 * libsoup with a new session per call and parses the answer with libxml2, without the
 * application's exchange layers, so benchmarks can time transport and parse alone. Any failure
 * while posting ends the process.
 */
#include "bare_guide_request.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>

#include "core/soap/mob_envelope_builder.h"
#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/mobile_job_builder.h"
#include "features/catalogs/manual_catalog_controller.h"
#include "features/guides/guide_repository.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::bench {

namespace {

// Prefixed with the paging benchmark's name; exits with status 1 so a caller never continues with
// a missing answer.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "guide_list_paging: bare request: %s\n", what.c_str());
  std::exit(1);
}

// Each call takes a new ComId from a fresh generator and wraps the job with the selected company's
// session id, so a company must already be selected in the store.
std::string envelopeFor(const MemorySessionStore& store, MobileAction action, const MobileJobParameters& parameters) {
  const std::string job = MobileJobBuilder::shared().build(action, SecureComIdGenerator().next(), parameters);
  return MobEnvelopeBuilder::shared().build(job, store.selectedCompany()->sessionId());
}

}  // namespace

// Uses the repository's page size, so the bare request asks for the same slice of guides as the
// list page does.
std::string guidePageEnvelope(const MemorySessionStore& store, std::int64_t page) {
  MobileJobParameters parameters;
  parameters.contextId = store.selectedOperationalContext()->contextId();
  parameters.page = page;
  parameters.pageSize = GuideRepository::kPageSize;
  return envelopeFor(store, MobileAction::listGuides, parameters);
}

std::string guideDetailEnvelope(const MemorySessionStore& store, std::int64_t guideId) {
  MobileJobParameters parameters;
  parameters.contextId = store.selectedOperationalContext()->contextId();
  parameters.guideId = guideId;
  return envelopeFor(store, MobileAction::getGuide, parameters);
}

// The designated initializers leave every other parameter, the context included, at its default.
std::string lerPageEnvelope(const MemorySessionStore& store, const std::string& search, std::int64_t page) {
  // The catalogs are asked for without a context, like the catalog pages do.
  return envelopeFor(store, MobileAction::listLerCodes,
                     {.search = search, .page = page, .pageSize = ManualCatalogController::kLerPageSize});
}

std::string postBare(const std::string& url, const std::string& caFile, const std::string& envelope) {
  tk::GErrorPtr error;
  // The session verifies the server against this CA file; if the file cannot be loaded, the run
  // ends with the GError's message.
  auto database = tk::GObjectPtr<GTlsDatabase>::adopt(g_tls_file_database_new(caFile.c_str(), error.out()));
  if (!database) fail("CA file: " + error.message());
  auto session = tk::GObjectPtr<SoupSession>::adopt(soup_session_new());
  soup_session_set_tls_database(session.get(), database.get());
  auto message = tk::GObjectPtr<SoupMessage>::adopt(soup_message_new("POST", url.c_str()));
  if (!message) fail("bad URL " + url);
  // The header value is the service namespace followed by "Mob", inside double quotes.
  const std::string action = "\"" + std::string(soap::kServiceNamespace) + "Mob\"";
  soup_message_headers_replace(soup_message_get_request_headers(message.get()), "SOAPAction", action.c_str());
  tk::GBytesPtr body(g_bytes_new(envelope.data(), envelope.size()));
  soup_message_set_request_body_from_bytes(message.get(), "text/xml; charset=utf-8", body.get());
  // Blocks until the whole body is read; a null result is a transport failure, and the HTTP status
  // is only checked after the body arrives.
  tk::GBytesPtr answer(soup_session_send_and_read(session.get(), message.get(), nullptr, error.out()));
  if (!answer) fail(error.message());
  if (soup_message_get_status(message.get()) != SOUP_STATUS_OK)
    fail("HTTP " + std::to_string(soup_message_get_status(message.get())));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(answer.get(), &size));
  return std::string(data, size);
}

bool parseBare(const std::string& answer) {
  // XML_PARSE_NONET keeps the parser off the network, and the other two flags silence its error
  // and warning output, so a malformed answer shows only as a null document.
  xmlDoc* document = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr, "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = document != nullptr;
  xmlFreeDoc(document);
  return ok;
}

}  // namespace vdl::bench
