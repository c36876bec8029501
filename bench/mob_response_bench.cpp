// The contract check of a maximal guide-list answer (just under 2 MiB: 100
// guides with every text field at its limit, padded with blank text inside the
// fields) against a bare libxml2 parse of the very same bytes. Target: the whole
// check costs at most 1.1 times the bare parse (CPU time; compare the figures
// of one run, since the machine's load moves both alike).

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <memory>
#include <string>
#include <utility>

#include "core/soap/mob_response_parser.h"
#include "core/soap/soap_mob_transport.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"
#include "features/guides/data/guide_dataset_parser.h"

namespace {

constexpr std::size_t kAnswerSize = 2097152 - 64;  // just under the 2 MiB cap
constexpr int kGuides = 100;                       // the largest page

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string field(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }

// `padding` blanks go inside one field of each row (values are trimmed).
std::string dataset(std::size_t padding) {
  std::string rows = "<Message xmlns=\"\">\n<Empresa>" + field("RecordType", "RESULT") + field("Sequence", "0") +
                     field("Success", "true") + field("Code", "OK") + field("Message", "100 guias") +
                     field("ItemCount", "100") + field("Page", "1") + field("PageSize", "100") +
                     field("TotalRecords", "100") + "</Empresa>\n";
  const std::string pad(padding / kGuides, ' ');
  for (int k = 1; k <= kGuides; ++k) {
    rows += "<Empresa>" + field("RecordType", "GUIDE") + field("Sequence", std::to_string(k)) +
            field("GuideId", std::to_string(9000 + k)) + field("Success", "true") + field("Code", "OK") +
            field("Page", "1") + field("PageSize", "100") + field("StateCode", "EM") +
            field("StateDescription", repeat("Ç", 255)) + field("StateAtUtc", "2024-03-10T08:15:00.1234567+01:00") +
            field("OfficialNumber", repeat("N", 100)) + field("WasteCode", repeat("1", 128)) +
            field("WasteDescription", pad + repeat("é", 250) + pad) + field("Quantity", "123456789012345.125") +
            "</Empresa>\n";
  }
  return rows + "</Message>";
}

std::string answerOfSize(std::size_t size) {
  const auto wrap = [](const std::string& data) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" +
           std::string(vdl::soap::kEnvelopeNamespace) + "\"><soap:Body><MobResponse xmlns=\"" +
           vdl::soap::kServiceNamespace + "\"><MobResult>" + data + "</MobResult></MobResponse></soap:Body></soap:Envelope>";
  };
  const std::size_t base = wrap(dataset(0)).size();
  std::string answer = wrap(dataset((size - base) / 2));
  answer.insert(answer.size() - std::string("</soap:Envelope>").size(), size - answer.size(), '\n');
  return answer;
}

const std::string& answer() {
  static const std::string text = answerOfSize(kAnswerSize);
  return text;
}

vdl::MobResponseParser guideParser() {
  return vdl::MobResponseParser(vdl::sharedDatasetParser(vdl::GuideDatasetParser::shared()));
}

void BM_BareLibxml2Parse(benchmark::State& state) {
  const std::string& text = answer();
  for (auto _ : state) {
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_MobResponseParser(benchmark::State& state) {
  const std::string& text = answer();
  const vdl::MobResponseParser parser = guideParser();
  for (auto _ : state) {
    vdl::AuthDiagnostic trace;
    const vdl::ParsedDataset dataset = parser.parse(text, vdl::MobileAction::listGuides, trace);
    if (dataset.guides().size() != kGuides) state.SkipWithError("the answer was not accepted");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The transport's part on top: the byte cap and strict UTF-8 decoding. The
// transport takes the received bytes over; the copy handed to it here stands
// for bytes just received and is made outside the timing.
void BM_WholeContractCheck(benchmark::State& state) {
  const std::string& text = answer();
  const vdl::MobResponseParser parser = guideParser();
  for (auto _ : state) {
    state.PauseTiming();
    std::string received = text;
    state.ResumeTiming();
    vdl::AuthDiagnostic trace;
    const vdl::ParsedDataset dataset = vdl::SoapMobTransport::receiveCaptured(
        parser, 200, std::move(received), vdl::MobileAction::listGuides, trace);
    if (dataset.guides().size() != kGuides) state.SkipWithError("the answer was not accepted");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_BareLibxml2Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MobResponseParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeContractCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
