/*
 * Tests AuthDiagnostic, a mutable trace of one authentication attempt. It holds dispatch counters,
 * a current stage, an optional HTTP status and one recorded outcome (stage, category, code). Mob
 * structure paths and a dataset diagnostic can be attached to that outcome. snapshot() yields a
 * value only once record() has stored an outcome. The tests pin which later calls erase which
 * parts: enter, a new record, finish, clear and close. close stops the trace for good.
 */
#include "model/session/auth_diagnostic.h"

#include <gtest/gtest.h>

namespace vdl {
namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using DCode = AuthDiagnosticCode;
using Name = MobStructureName;

TEST(AuthDiagnosticTest, RecordsAndSnapshots) {
  AuthDiagnostic trace;
  // A fresh trace has no recorded outcome, so there is nothing to snapshot.
  EXPECT_FALSE(trace.snapshot());
  trace.mobDispatched();
  EXPECT_EQ(trace.mobDispatches(), 1);
  // Dispatching counts the request and also moves the stage to mobTransport.
  EXPECT_EQ(trace.stage(), Stage::mobTransport);
  trace.receivedHttp(200);
  trace.recordMobStructure({{Name::body, Name::mobResponse}});
  trace.enter(Stage::datasetParser);
  EXPECT_FALSE(trace.snapshot());  // entering removes the outcome
  EXPECT_EQ(trace.httpStatus(), 200);  // but keeps the status outside the transport stages
  trace.record(Stage::datasetParser, Category::contract, DCode::mobDatasetContract);
  const DatasetDiagnostic diagnostic(DatasetDiagnosticCode::itemCountMismatch, {DatasetField::itemCount});
  // The dataset diagnostic attaches to the outcome recorded just before it. The snapshot then
  // carries code, structure and diagnostic together.
  trace.recordDatasetDiagnostic(diagnostic);
  const auto snapshot = trace.snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->code, DCode::mobDatasetContract);
  EXPECT_EQ(snapshot->mobStructure.size(), 1u);
  EXPECT_EQ(snapshot->datasetDiagnostic, diagnostic);
  // A later record overwrites and drops the dataset diagnostic.
  trace.record(Stage::mobTransport, Category::http, DCode::mobHttp);
  EXPECT_FALSE(trace.datasetDiagnostic());
  EXPECT_EQ(trace.code(), DCode::mobHttp);
}

TEST(AuthDiagnosticTest, HttpStatusBoundsAndTransportStages) {
  AuthDiagnostic trace;
  for (const auto& [status, kept] : std::vector<std::pair<int, bool>>{
           {99, false}, {100, true}, {599, true}, {600, false}, {-1, false}}) {
    // Each round first stores 404, so a refused status must clear the earlier value rather than
    // leave it in place. The cases show 100 and 599 are inclusive bounds, while 99, 600 and -1 are
    // dropped.
    trace.receivedHttp(404);
    trace.receivedHttp(status);
    EXPECT_EQ(trace.httpStatus().has_value(), kept) << status;
  }
  trace.receivedHttp(500);
  // Entering the access transport stage drops the status kept from the mob exchange.
  trace.enter(Stage::accessTransport);
  EXPECT_FALSE(trace.httpStatus());
  trace.receivedHttp(500);
  // Dispatching the access request clears a status even when it was received after entering that
  // stage.
  trace.accessDispatched();
  EXPECT_FALSE(trace.httpStatus());
  EXPECT_EQ(trace.accessDispatches(), 1);
}

TEST(AuthDiagnosticTest, StructureIsCut) {
  AuthDiagnostic trace;
  // Ten three-name paths go in. The result keeps eight paths, each cut to its first two names.
  trace.recordMobStructure(std::vector<MobStructurePath>(10, {Name::body, Name::mobResponse, Name::mobResult}));
  ASSERT_EQ(trace.mobStructure().size(), 8u);
  for (const auto& path : trace.mobStructure()) EXPECT_EQ(path, (MobStructurePath{Name::body, Name::mobResponse}));
}

TEST(AuthDiagnosticTest, FinishClearAndClose) {
  AuthDiagnostic trace;
  trace.finish();
  // finish has no effect before any outcome has been recorded.
  EXPECT_FALSE(trace.finished());  // nothing to finish yet
  trace.accessDispatched();
  trace.record(Stage::accessParser, Category::success, DCode::accessOk);
  trace.finish();
  EXPECT_TRUE(trace.finished());

  // clear resets counters, stage and the finished flag. The closed flag survives it, as checked at
  // the end.
  trace.clear();
  EXPECT_FALSE(trace.finished());
  EXPECT_EQ(trace.accessDispatches(), 0);
  EXPECT_FALSE(trace.stage());

  trace.record(Stage::accessParser, Category::success, DCode::accessOk);
  // After close, the outcome is gone and every recording call below is ignored, so every getter
  // stays empty.
  trace.close();
  EXPECT_TRUE(trace.closed());
  EXPECT_FALSE(trace.snapshot());
  trace.record(Stage::accessParser, Category::success, DCode::accessOk);
  trace.mobDispatched();
  trace.receivedHttp(200);
  trace.recordMobStructure({{Name::body}});
  trace.recordDatasetDiagnostic(DatasetDiagnostic(DatasetDiagnosticCode::datasetXml));
  trace.finish();
  EXPECT_FALSE(trace.snapshot());
  EXPECT_FALSE(trace.stage());
  EXPECT_FALSE(trace.httpStatus());
  EXPECT_EQ(trace.mobDispatches(), 0);
  EXPECT_TRUE(trace.mobStructure().empty());
  EXPECT_FALSE(trace.datasetDiagnostic());
  EXPECT_FALSE(trace.finished());
  trace.clear();
  EXPECT_TRUE(trace.closed());  // never reopened
}

}  // namespace
}  // namespace vdl
