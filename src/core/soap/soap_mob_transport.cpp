/*
 * Turns one Mob exchange, live or captured, into a ParsedDataset or a single MobException. send
 * opens an exchange of its own; _send posts the envelope with observers that record dispatch and
 * status; _answer applies the status rules and then MobResponseParser. receiveCaptured repeats the
 * size cap and UTF-8 decoding on stored bytes and ends in the same _answer. _failure maps each
 * transport failure to one trace record and an exception kind. Every step writes into the same
 * trace, which first enters the transport stage.
 */
#include "core/soap/soap_mob_transport.h"

#include <optional>

#include "core/soap/soap_namespaces.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

// Every record made here is filed under the transport stage.
void record(AuthDiagnostic& trace, Category category, Code code) {
  trace.record(Stage::mobTransport, category, code);
}

}  // namespace

// The parser is held by value, so each transport keeps its own copy of it.
SoapMobTransport::SoapMobTransport(net::ServiceEndpoint endpoint, MobResponseParser parser,
                                   std::chrono::milliseconds timeout)
    : _endpoint(std::move(endpoint)), _parser(std::move(parser)), _timeout(timeout) {}

// An oversize body counts as contract and invalid UTF-8 as xml; connection, configuration and any
// value outside the listed cases fall through to connection.
MobException SoapMobTransport::_failure(net::HttpsFailure failure, AuthDiagnostic& trace) {
  switch (failure) {
    case net::HttpsFailure::timeout:
      record(trace, Category::timeout, Code::mobTimeout);
      return MobException(MobFailureKind::timeout);
    case net::HttpsFailure::certificate:
      record(trace, Category::certificate, Code::mobCertificate);
      return MobException(MobFailureKind::certificate);
    case net::HttpsFailure::tooLarge:
      record(trace, Category::contract, Code::mobResponseLimit);
      return MobException(MobFailureKind::contract);
    case net::HttpsFailure::invalidUtf8:
      record(trace, Category::xml, Code::mobSoapXml);
      return MobException(MobFailureKind::xml);
    case net::HttpsFailure::connection:
    case net::HttpsFailure::configuration:
      break;
  }
  record(trace, Category::connection, Code::mobConnection);
  return MobException(MobFailureKind::connection);
}

ParsedDataset SoapMobTransport::_answer(const MobResponseParser& parser, int status, const std::string& body,
                                        MobileAction action, AuthDiagnostic& trace) {
  // Any status from 200 through 299 passes the parser's result, or its exception, through
  // unchanged.
  if (status >= 200 && status <= 299) return parser.parse(body, action, trace);
  // Parse anyway: a SOAP fault is reported as such whatever the status.
  try {
    (void)parser.parse(body, action, trace);
  } catch (const MobException& error) {
    // Every other parser failure, and a body that parses, is dropped so the status decides: a 500
    // carrying a valid MobResponse still ends as http.
    if (error.kind() == MobFailureKind::soapFault) throw;
  }
  // The parse has already left its own records, so the http record follows them.
  record(trace, Category::http, Code::mobHttp);
  throw MobException(MobFailureKind::http);
}

// Marks dispatch and status in the same order the live observers do, so a captured answer leaves
// the same trace as a live one.
ParsedDataset SoapMobTransport::receiveCaptured(const MobResponseParser& parser, int status, std::string bytes,
                                                MobileAction action, AuthDiagnostic& trace) {
  trace.enter(Stage::mobTransport);
  trace.mobDispatched();
  trace.receivedHttp(status);
  std::string body;
  try {
    // The size is checked before decoding, so an oversize capture is refused without being
    // decoded.
    net::checkResponseSize(bytes.size());
    body = net::decodeResponseBody(std::move(bytes));
  } catch (const net::HttpsExchangeError& error) {
    // The exchange error does not escape; it becomes the matching MobException after its record.
    throw _failure(error.kind(), trace);
  }
  return _answer(parser, status, body, action, trace);
}

tk::Task<ParsedDataset> SoapMobTransport::_send(net::HttpsExchange& exchange, std::string envelope,
                                                MobileAction action, AuthDiagnostic& trace) {
  // With a service namespace of "urn:x/", the SOAPAction header reads "urn:x/Mob" inside double
  // quotes.
  net::HttpsRequest request{
      _endpoint.endpoint(),
      "text/xml; charset=utf-8",
      {{"SOAPAction", "\"" + std::string(soap::kServiceNamespace) + "Mob\""}},
      std::move(envelope),
  };
  // The observers capture the trace by reference; send keeps it alive until the task completes.
  net::HttpsExchangeObserver observer{
      [&trace] { trace.mobDispatched(); },
      [&trace](int status) { trace.receivedHttp(status); },
  };
  const net::HttpsResponse response = co_await exchange.post(std::move(request), std::move(observer));
  co_return _answer(_parser, response.statusCode, response.body, action, trace);
}

tk::Task<ParsedDataset> SoapMobTransport::send(std::string envelope, MobileAction action,
                                               std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable) {
  // kept holds the trace across every suspension of this coroutine; t refers into it.
  const std::shared_ptr<AuthDiagnostic> kept = traceOrOwn(std::move(trace));
  AuthDiagnostic& t = *kept;
  t.enter(Stage::mobTransport);
  // A new client for this send only; destroying the exchange closes it.
  net::HttpsExchange exchange(_endpoint.extraCaFile(), _timeout, cancellable);
  // The outcome is stored rather than returned or thrown at once, so exchange.close() runs on
  // every path.
  std::optional<ParsedDataset> dataset;
  std::optional<MobException> failure;
  try {
    dataset.emplace(co_await _send(exchange, std::move(envelope), action, t));
    // The limit covers the parsing too, which the timer cannot interrupt.
    if (exchange.deadlinePassed()) failure.emplace(_failure(net::HttpsFailure::timeout, t));
  } catch (const MobException& error) {
    // The copy keeps the kind and the result code.
    failure.emplace(error);
  } catch (const net::HttpsExchangeError& error) {
    failure.emplace(_failure(error.kind(), t));
  } catch (...) {
    // Any other exception becomes a connection failure with its record.
    failure.emplace(_failure(net::HttpsFailure::connection, t));
  }
  exchange.close();
  if (failure) throw *failure;
  // dataset is always set when failure is empty, since an empty failure means _send completed.
  co_return std::move(*dataset);
}

}  // namespace vdl
