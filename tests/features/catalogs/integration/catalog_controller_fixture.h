#pragma once
// What the catalog controller tests over the wire share: a scripted HTTPS
// service on loopback, a store with one signed-in company, and answers for the
// catalog actions as the service writes them.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "features/catalogs/catalog_repository.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_configuration.h"
#include "model/session/memory_session_store.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/awaitables.h"
#include "toolkit/core/task.h"

namespace vdl::test {

inline const std::string kSession = "9B2C1E7A-0D4F-4C1E-8A55-1F0E2D3C4B5A";

inline std::string soapAnswer(const std::string& dataset) {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"><soap:Body><MobResponse xmlns=\"" +
         soap::kServiceNamespace + "\"><MobResult>" + xml::escapeText(dataset) +
         "</MobResult></MobResponse></soap:Body></soap:Envelope>";
}

inline std::string soapFault() {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) +
         "\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring>"
         "</soap:Fault></soap:Body></soap:Envelope>";
}

// The RESULT row; `paging` adds Page, PageSize and TotalRecords.
inline std::string resultRow(bool success, int itemCount,
                             std::optional<std::vector<std::int64_t>> paging = std::nullopt) {
  std::string row = "<Empresa><RecordType>RESULT</RecordType><Sequence>0</Sequence><Success>" +
                    std::string(success ? "true" : "false") + "</Success><Code>" + (success ? "OK" : "REFUSED") +
                    "</Code><Message>m</Message><ItemCount>" + std::to_string(itemCount) + "</ItemCount>";
  if (paging) {
    row += "<Page>" + std::to_string(paging->at(0)) + "</Page><PageSize>" + std::to_string(paging->at(1)) +
           "</PageSize><TotalRecords>" + std::to_string(paging->at(2)) + "</TotalRecords>";
  }
  return row + "</Empresa>";
}

inline std::string stateRow(int sequence, const std::string& code, bool open, bool final) {
  return "<Empresa><RecordType>STATE</RecordType><Sequence>" + std::to_string(sequence) +
         "</Sequence><Success>true</Success><Code>OK</Code><StateCode>" + code + "</StateCode><Description>Estado " +
         code + "</Description><IsOpen>" + (open ? "true" : "false") + "</IsOpen><IsFinal>" +
         (final ? "true" : "false") + "</IsFinal></Empresa>";
}

inline std::string lerRow(std::int64_t sequence) {
  return "<Empresa><RecordType>LER</RecordType><Sequence>" + std::to_string(sequence) +
         "</Sequence><Success>true</Success><Code>OK</Code><LerCode>17 01 " + std::to_string(sequence) +
         "</LerCode><Description>Resíduo " + std::to_string(sequence) + "</Description></Empresa>";
}

// One LER page as the service sends it: the rows of that page, numbered in the whole catalog.
inline std::string lerPage(std::int64_t page, std::int64_t pageSize, std::int64_t total) {
  std::string rows;
  int count = 0;
  for (std::int64_t sequence = (page - 1) * pageSize + 1; sequence <= std::min(total, page * pageSize); ++sequence) {
    rows += lerRow(sequence);
    ++count;
  }
  return soapAnswer("<Message>" + resultRow(true, count, std::vector<std::int64_t>{page, pageSize, total}) + rows +
                    "</Message>");
}

// The search text of the job inside a sent envelope (the job travels escaped); none without one.
inline std::optional<std::string> sentSearch(const std::string& envelope) {
  for (const auto& [open, close] : {std::pair<std::string, std::string>{"&lt;Search&gt;", "&lt;/Search&gt;"},
                                    std::pair<std::string, std::string>{"<Search>", "</Search>"}}) {
    const auto from = envelope.find(open);
    if (from == std::string::npos) continue;
    const auto to = envelope.find(close, from);
    return envelope.substr(from + open.size(), to - from - open.size());
  }
  if (envelope.find("&lt;Search/&gt;") != std::string::npos || envelope.find("<Search/>") != std::string::npos)
    return std::string();
  return std::nullopt;
}

struct CatalogFixtureBase {
  CatalogFixtureBase() { store.select(company); }

  // Repositories over the scripted service, or over another endpoint when set.
  CatalogRepositoryFactory factory() {
    return [this] {
      return std::make_unique<CatalogRepository>(
          store, AccessConfiguration(endpoint.value_or(server.url()), build::kExtraCaFile), net::kExchangeTimeout);
    };
  }

  ScriptedHttpsServer server;
  MemorySessionStore store;
  AccessContextPtr company =
      std::make_shared<const AccessContext>("500123", "Empresa", std::nullopt, std::nullopt, kSession, 7, "ana");
  std::optional<std::string> endpoint;
};

}  // namespace vdl::test
