// Exporting the guide list: every page with the applied filters into one
// spreadsheet file, put in place only when complete; a cancel, a failed page or
// a closed page leave no file and no temporary, and an existing file survives
// a failed export.
#include "features/guides/export/guide_list_exporter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "guide_test_support.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::testing_guides {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kHeader =
    "Sequência,ID da guia,Guia,Estado,Descrição do estado,Data do estado,LER,Descrição do resíduo,Quantidade\r\n";

// Rows whose texts need quoting or disarming, on page 1 of a list of `total`.
ParsedDataset trickyFirstPage(std::int64_t total) {
  // The rows and result of a normal page 1 are kept, so pagination still matches the request. Only
  // the official numbers of some rows are replaced.
  ParsedDataset plain = guidePage(1, total);
  ParsedDataset::Records records;
  const char* numbers[] = {"PT,1", "Guia \"A\"", "linha\nnova", "=1+1", "-5", "@x", "Açores"};
  for (const GuideSummary& row : plain.guides()) {
    GuideSummaryFields fields;
    fields.sequence = row.sequence();
    fields.guideId = row.guideId();
    fields.stateCode = row.stateCode();
    fields.stateDescription = row.stateDescription();
    fields.stateAtUtc = row.stateAtUtc();
    // Page 1 sequences start at 1, so k runs from 0. Rows 1 to 7 take the seven texts in order,
    // and later rows have no official number.
    const auto k = static_cast<std::size_t>(row.sequence() - 1);
    if (k < std::size(numbers)) fields.officialNumber = numbers[k];
    records.guides.emplace_back(std::move(fields));
  }
  // The reused result keeps the totals, so page 1 of trickyFirstPage(60) still announces 60
  // guides.
  return ParsedDataset(plain.result(), std::move(records));
}

class GuideListExporterTest : public GuideControllerTest {
 public:
  // Each test gets a new folder from mkdtemp with the target path inside it. The exporter builds
  // scripted repositories over the fixture's script and reads the applied filters from the
  // fixture's list.
  GuideListExporterTest() {
    char pattern[] = "/tmp/vdl-export-XXXXXX";
    folder = mkdtemp(pattern);
    target = (folder / "guias.csv").string();
    exporter = std::make_shared<GuideListExporter>(
        [this] { return std::make_unique<ScriptedGuideRepository>(store, script); }, list);
  }
  // The exporter is disposed before the folder and everything in it are removed.
  ~GuideListExporterTest() override {
    exporter->dispose();
    fs::remove_all(folder);
  }

  // Listing every name in the folder shows whether a temporary file was left behind next to the
  // target.
  std::set<std::string> filesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  std::string contents() const {
    std::ifstream in(target, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Holds the answer to `page` behind a gate when the exporter asks for it.
  std::shared_ptr<Gate> holdPage(std::int64_t page) {
    auto gate = std::make_shared<Gate>();
    exporter->addListener([this, page, gate] {
      if (exporter->busy() && exporter->page() == page && !script->gate) script->gate = gate;
    });
    return gate;
  }
  // An export runs to completion with empty options.
  void run() { tk::runUntilComplete(exporter->exportTo(target, {})); }

  fs::path folder;
  std::string target;
  std::shared_ptr<GuideListExporter> exporter;
};

TEST_F(GuideListExporterTest, WritesEveryPageWithTheAppliedFilters) {
  list->editFilters("2024-01-01", std::nullopt, "2024-12-31");
  script->answers.push_back(guidePage(1, 60));
  tk::runUntilComplete(list->applyFilters());
  // Requests from the list's own load are cleared, so only the exporter's requests are counted.
  script->requests.clear();

  std::vector<std::string> progress;
  // Progress is recorded as page/pageCount on each notification while busy. The count is unknown
  // before page 1 answers, hence "1/0". After page 1 of 60 at 25 per page it is 3.
  exporter->addListener([&] {
    if (exporter->busy())
      progress.push_back(std::to_string(exporter->page()) + "/" + std::to_string(exporter->pageCount().value_or(0)));
  });
  script->answers.push_back(trickyFirstPage(60));
  script->answers.push_back(guidePage(2, 60));
  script->answers.push_back(guidePage(3, 60));
  run();

  EXPECT_EQ(exporter->status(), GuideExportStatus::done);
  EXPECT_EQ(exporter->rows(), 60);
  // The message still contains the {count} placeholder.
  EXPECT_EQ(exporter->message(), "Exportação concluída: {count} guias.");
  EXPECT_EQ(progress, (std::vector<std::string>{"1/0", "2/3", "3/3"}));
  ASSERT_EQ(script->requests.size(), 3u);
  for (std::int64_t page = 1; page <= 3; ++page)
    EXPECT_EQ(script->requests[static_cast<std::size_t>(page - 1)],
              (GuideRequest{page, std::nullopt, "2024-01-01", "2024-12-31"}));
  EXPECT_EQ(filesInFolder(), std::set<std::string>{"guias.csv"});

  const std::string csv = contents();
  ASSERT_EQ(csv.rfind(std::string(kBom) + kHeader, 0), 0u);
  // A comma, a quote or a line break puts the text in double quotes, with inner quotes doubled.
  // Texts starting with =, - or @ get a leading apostrophe. The last three columns stay empty.
  const std::string rows[] = {
      "1,1001,\"PT,1\",EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "2,1002,\"Guia \"\"A\"\"\",EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "3,1003,\"linha\nnova\",EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "4,1004,'=1+1,EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "5,1005,'-5,EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "6,1006,'@x,EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "7,1007,Açores,EM,Emitida,2024-03-05T07:08:09,,,\r\n",
      "60,1060,,EM,Emitida,2024-03-05T07:08:09,,,\r\n",
  };
  for (const std::string& row : rows) EXPECT_NE(csv.find(row), std::string::npos) << row;
  // The row with sequence 60 ends the file, so nothing follows the last page.
  EXPECT_EQ(csv.size() - csv.rfind(rows[7]), rows[7].size()) << "the last guide ends the file";
}

TEST_F(GuideListExporterTest, CancelAfterPageTwoLeavesNothing) {
  const auto gate = holdPage(3);
  for (std::int64_t page = 1; page <= 3; ++page) script->answers.push_back(guidePage(page, 60));
  // Spawning returns control to the test while page 3 is held behind the gate.
  tk::spawn(exporter->exportTo(target, {}));
  ASSERT_TRUE(exporter->busy());
  EXPECT_EQ(exporter->page(), 3);
  // The target does not exist yet; the only file is the temporary being written.
  EXPECT_EQ(filesInFolder().size(), 1u) << "the temporary, while it runs";

  // Cancelling removes the temporary at once, before the held page resolves.
  exporter->cancel();
  EXPECT_EQ(exporter->status(), GuideExportStatus::cancelled);
  EXPECT_EQ(exporter->message(), "Exportação cancelada.");
  EXPECT_TRUE(filesInFolder().empty());
  gate->open();  // the late page changes nothing
  tk::testing::runUntilSettled();
  EXPECT_TRUE(filesInFolder().empty());
  EXPECT_EQ(exporter->status(), GuideExportStatus::cancelled);
}

TEST_F(GuideListExporterTest, AFailedPageLeavesNothingAndAnExistingFileIntact) {
  // A folder that cannot be written fails before anything is asked.
  tk::runUntilComplete(exporter->exportTo((folder / "missing" / "guias.csv").string(), {}));
  EXPECT_EQ(exporter->status(), GuideExportStatus::failed);
  EXPECT_EQ(exporter->message(), "Não foi possível gravar o ficheiro. Verifique a pasta e o espaço livre.");
  EXPECT_TRUE(script->requests.empty());

  // This file stands for an earlier export and must survive every failure below.
  std::ofstream(target, std::ios::binary) << "the user's old file";
  const struct {
    const char* name;
    std::vector<Answer> answers;
    std::string message;
  } cases[] = {
      {"timeout on page 3", {guidePage(1, 60), guidePage(2, 60), MobFailureKind::timeout},
       "A consulta de guias demorou demasiado."},
      {"session refused on page 2", {guidePage(1, 60), refusal("SESSION_EXPIRED")},
       "A sessão não está válida. Entre novamente."},
      {"page 2 answered for page 3", {guidePage(1, 60), guidePage(2, 60), guidePage(2, 60)},
       "A resposta das guias não corresponde ao contrato esperado."},
      {"the list grew meanwhile", {guidePage(1, 60), guidePage(2, 61)},
       "A lista de guias mudou durante a exportação. Exporte novamente."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning replaces the queue, so answers left over from a case that failed early do not
    // reach the next case.
    script->answers.assign(c.answers.begin(), c.answers.end());
    run();
    EXPECT_EQ(exporter->status(), GuideExportStatus::failed);
    EXPECT_EQ(exporter->message(), c.message);
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"guias.csv"});
    EXPECT_EQ(contents(), "the user's old file");
  }
  // A complete export replaces it.
  script->answers.assign({guidePage(1, 2)});
  run();
  EXPECT_EQ(contents(), std::string(kBom) + kHeader + "1,1001,,EM,Emitida,2024-03-05T07:08:09,,,\r\n" +
                            "2,1002,,EM,Emitida,2024-03-05T07:08:09,,,\r\n");
}

TEST_F(GuideListExporterTest, ClosingThePageOrLosingTheSessionStopsIt) {
  auto gate = holdPage(2);
  script->answers.assign({guidePage(1, 60), guidePage(2, 60)});
  tk::spawn(exporter->exportTo(target, {}));
  ASSERT_TRUE(exporter->busy());
  // Disposing while page 2 is held removes the temporary; the late answer writes nothing.
  exporter->dispose();
  EXPECT_TRUE(filesInFolder().empty());
  gate->open();
  tk::testing::runUntilSettled();
  EXPECT_TRUE(filesInFolder().empty());

  // A fresh exporter; the session goes while page 2 is on its way.
  exporter = std::make_shared<GuideListExporter>(
      [this] { return std::make_unique<ScriptedGuideRepository>(store, script); }, list);
  script->gate.reset();
  gate = holdPage(2);
  script->answers.assign({guidePage(1, 60), guidePage(2, 60)});
  tk::spawn(exporter->exportTo(target, {}));
  // The context changes while page 2 is held. The export then fails with the missing-context
  // message for the producer it started with, and leaves no file.
  choose(recipient);
  gate->open();
  tk::testing::runUntilSettled();
  EXPECT_EQ(exporter->status(), GuideExportStatus::failed);
  EXPECT_EQ(exporter->message(), "É necessário selecionar um contexto Produtor válido.");
  EXPECT_TRUE(filesInFolder().empty());

}

}  // namespace
}  // namespace vdl::testing_guides
