/*
 * Generates the demonstration guides of every context from the data's seed and keeps them under
 * the lower-cased context id. The constructor gives each context its own Random, seeded from the
 * shared seed and the context's position. It draws the context's guides with makeGuide, then sorts
 * them by issue time to hand out consecutive ids and official numbers. Finally it stores them
 * newest state change first. guides and find look them up regardless of case, and find never
 * matches ids of zero or below.
 */
#include "guide_book.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ascii_case.h"
#include "civil_time.h"

namespace vdl::sandbox {

namespace {

// SplitMix64: small, fast and fully specified, so the sequence never depends
// on the standard library's distributions.
class Random {
 public:
  // Equal seeds always give equal sequences, so the same data file yields the same guides.
  explicit Random(std::uint64_t seed) : _state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound).
  std::int64_t below(std::int64_t bound) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound)); }
  // Inclusive of both ends: between(6, 18) yields one of 13 values. It expects high to be no lower
  // than low.
  std::int64_t between(std::int64_t low, std::int64_t high) { return low + below(high - low + 1); }
  // Keeps the top bits of next() and scales them into [0, 1).
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  bool chance(double probability) { return unit() < probability; }
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(below(static_cast<std::int64_t>(items.size())))]; }

 private:
  std::uint64_t _state;
};

// Rolls below the total weight, then walks the entries subtracting each weight. With weights A 2
// and B 3, rolls 0–1 give A and rolls 2–4 give B.
const std::string& weightedState(Random& random, const std::vector<std::pair<std::string, int>>& weights) {
  std::int64_t total = 0;
  for (const auto& entry : weights) total += entry.second;
  // A total of zero still rolls below 1, so no entry matches and the first entry is returned.
  std::int64_t roll = random.below(std::max<std::int64_t>(total, 1));
  for (const auto& entry : weights) {
    if (roll < entry.second) return entry.first;
    roll -= entry.second;
  }
  return weights.front().first;
}

// An operator that treats this kind of waste; any operator when none does.
const Establishment& recipientFor(Random& random, const std::vector<RecipientSite>& recipients, const std::string& group) {
  // Pointers let the suitable sites be collected without copying them.
  std::vector<const RecipientSite*> suitable;
  for (const RecipientSite& recipient : recipients) {
    if (std::find(recipient.accepts.begin(), recipient.accepts.end(), group) != recipient.accepts.end()) {
      suitable.push_back(&recipient);
    }
  }
  if (suitable.empty()) return random.pick(recipients).site;
  return random.pick(suitable)->site;
}

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

struct Draft {
  Guide guide;
  std::int64_t issuedAt = 0;
};

Draft makeGuide(Random& random, const DemoData& data, const ContextInfo& context, std::int64_t firstDay,
                std::int64_t lastDay) {
  const GuideGenerationSettings& settings = data.generation;
  Draft draft;
  Guide& guide = draft.guide;
  // Guides are issued on working hours; keep room for the later states inside the window.
  const std::int64_t day = random.between(firstDay, std::max(firstDay, lastDay - 12));
  // Converts the day number to seconds, then adds an hour from 6 to 18, a minute and a second.
  draft.issuedAt = day * kDay + random.between(6, 18) * kHour + random.below(60) * 60 + random.below(60);

  const std::string& stateCode = weightedState(random, settings.stateWeights);
  // The state lookup and the waste lookups below are dereferenced without a check; they rely on
  // loading having checked the cross-references.
  const GuideState* state = data.state(stateCode);
  guide.stateCode = state->code;
  guide.stateDescription = state->description;

  const WasteLine& waste = random.pick(context.wastes);
  const CodedText* ler = data.lerCode(waste.ler);
  const CodedText* operation = data.operation(waste.operation);
  const CatalogEntry* group = data.catalogEntry(waste.group);
  const bool draftState = stateCode == "RA";
  // A draft may not have its waste filled in yet.
  if (!draftState || random.chance(0.5)) {
    guide.wasteCode = ler->code;
    guide.wasteDescription = ler->description;
    guide.operationCode = operation->code;
    guide.operationDescription = operation->description;
    guide.groupCode = group->code;
    guide.groupDescription = group->description;
    // The quantity is uniform between the waste line's minimum and maximum tonnes.
    const double tonnes = waste.minTonnes + random.unit() * (waste.maxTonnes - waste.minTonnes);
    guide.quantity = formatTonnes(tonnes);
  }

  // The profile decides which side is the context's own establishment; a transporter draws both
  // sides.
  switch (context.profile) {
    case Profile::producer:
      guide.sender = context.establishment;
      guide.recipient = recipientFor(random, settings.recipients, waste.group);
      break;
    case Profile::recipient:
      guide.sender = random.pick(settings.senders);
      guide.recipient = context.establishment;
      break;
    case Profile::transporter:
      guide.sender = random.pick(settings.senders);
      guide.recipient = recipientFor(random, settings.recipients, waste.group);
      break;
  }
  // Small producers registered without an establishment.
  if (context.profile != Profile::producer && random.chance(0.08)) guide.sender.reset();
  // Drafts also lose their recipient 40% of the time.
  if (draftState && random.chance(0.4)) guide.recipient.reset();

  std::int64_t stateAt = draft.issuedAt;
  std::optional<std::int64_t> transportEnd;
  // A TR guide changes state 1–6 hours after issue. RC, RJ, CO and CR follow a transport end 2–30
  // hours after issue. AN follows issue by 1–72 hours, and any other state keeps the issue time.
  if (stateCode == "TR") {
    stateAt += random.between(1, 6) * kHour;
  } else if (stateCode == "RC" || stateCode == "RJ" || stateCode == "CO" || stateCode == "CR") {
    transportEnd = draft.issuedAt + random.between(2, 30) * kHour + random.below(60) * 60;
    // After the transport end, CO waits 1–10 days, CR 1–5 days, and RC or RJ 0–47 hours, plus up
    // to an hour in seconds.
    const std::int64_t after = stateCode == "CO" ? random.between(1, 10) * kDay
                               : stateCode == "CR" ? random.between(1, 5) * kDay
                                                   : random.between(0, 47) * kHour;
    stateAt = *transportEnd + after + random.below(3600);
  } else if (stateCode == "AN") {
    stateAt += random.between(1, 72) * kHour;
  }
  guide.stateAt = formatUtc(stateAt);
  // Some carriers never report the end of the transport.
  if (transportEnd && !random.chance(0.1)) guide.transportEndedAt = formatUtc(*transportEnd);
  return draft;
}

}  // namespace

// Rounds to three decimals, then strips trailing zeros and a bare point: 2.5004 becomes "2.500"
// and then "2.5", and 3.0 becomes "3".
std::string formatTonnes(double tonnes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", std::round(tonnes * 1000.0) / 1000.0);
  std::string out(text);
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

GuideBook::GuideBook(const DemoData& data) {
  const GuideGenerationSettings& settings = data.generation;
  // Both dates must parse, since the results are dereferenced without a check.
  const std::int64_t firstDay = *parseIsoDate(settings.firstDate);
  const std::int64_t lastDay = *parseIsoDate(settings.lastDate);
  // Ids run on across all contexts in company and context order, so contexts do not share ids,
  // apart from zeroed drafts.
  std::int64_t nextId = settings.firstGuideId;
  std::uint64_t contextIndex = 0;
  for (const Company& company : data.companies) {
    for (const ContextInfo& context : company.contexts) {
      ++contextIndex;
      // Each context draws from its own stream, so changing one context's guide count does not
      // change what is drawn for the others.
      Random random(settings.seed ^ (contextIndex * 0xD1B54A32D192ED03ULL));
      std::vector<Draft> drafts;
      for (int n = 0; n < context.guideCount; ++n) drafts.push_back(makeGuide(random, data, context, firstDay, lastDay));
      // Identifiers and official numbers follow the order of issue.
      std::sort(drafts.begin(), drafts.end(), [](const Draft& a, const Draft& b) { return a.issuedAt < b.issuedAt; });
      std::vector<Guide> guides;
      Draft* newestDraft = nullptr;
      for (std::size_t n = 0; n < drafts.size(); ++n) {
        Draft& draft = drafts[n];
        draft.guide.guideId = nextId++;
        // Drafts are always unnumbered, and other guides are unnumbered 4% of the time.
        const bool unnumbered = draft.guide.stateCode == "RA" || random.chance(0.04);
        if (!unnumbered) {
          char number[64];
          // Prefix, then the four-digit year of issue, then an eight-digit serial. For the third
          // guide of context 2 the serial is 2 * 100000 + 3, printed as 00200003.
          std::snprintf(number, sizeof number, "%s%04d%08lld", settings.officialNumberPrefix.c_str(),
                        yearOf(draft.issuedAt), static_cast<long long>(contextIndex * 100000 + n + 1));
          draft.guide.officialNumber = number;
        }
        // The drafts are already in issue order, so the last draft seen is the newest.
        if (draft.guide.stateCode == "RA") newestDraft = &draft;
      }
      // The newest draft has not been registered with the service yet.
      if (newestDraft) newestDraft->guide.guideId = 0;
      for (Draft& draft : drafts) guides.push_back(std::move(draft.guide));
      // The newest state change comes first; equal times fall back to the higher id.
      std::sort(guides.begin(), guides.end(), [](const Guide& a, const Guide& b) {
        return a.stateAt != b.stateAt ? a.stateAt > b.stateAt : a.guideId > b.guideId;
      });
      _byContext[asciiLower(context.id)] = std::move(guides);
    }
  }
}

const std::vector<Guide>* GuideBook::guides(std::string_view contextId) const {
  const auto it = _byContext.find(asciiLower(contextId));
  return it == _byContext.end() ? nullptr : &it->second;
}

const Guide* GuideBook::find(std::string_view contextId, std::int64_t guideId) const {
  const std::vector<Guide>* list = guides(contextId);
  // Ids of zero or below never match, so the unregistered draft with id 0 cannot be found.
  if (!list || guideId <= 0) return nullptr;
  const auto it = std::find_if(list->begin(), list->end(), [&](const Guide& g) { return g.guideId == guideId; });
  return it == list->end() ? nullptr : &*it;
}

}  // namespace vdl::sandbox
