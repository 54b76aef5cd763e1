// Records for the report's benchmark: RUNS runs in record format 2, one
// line each as the writer writes them (its key order), on standard output.
//
//   report_records RUNS [SEED] > record.jsonl
//
// Every run gets a new id, a candidate code and a start of its own (runs a
// quarter of an hour apart, a few at once), and answers drawn from the item
// tables: a right answer is the table's key (the entry's number and text,
// or the accepted text), a wrong one another entry or text. People differ in
// ability and items in difficulty, so the item statistics have something to
// show. Most runs finish or run out of time; some quit at the menu, break
// off or pause. The same seed gives the same record.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "console/text_functions.h"
#include "items/item.h"
#include "items/rating.h"
#include "record/record_text.h"
#include "report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the library's name
using dozovu::trimmed;
using dozovu::record::utf8OfScreenText;

// An ISO 8601 time: UTC ("...Z"), or the wall clock `offsetMinutes` east of it.
std::string stamp(long long utc, std::optional<int> offsetMinutes) {
  // The offset goes in before gmtime_r splits the time, so the result is a wall clock that ignores
  // the machine's own time zone. With 60 the time moves 3600 s ahead and the suffix becomes
  // "+01:00".
  std::time_t t = static_cast<std::time_t>(utc + offsetMinutes.value_or(0) * 60LL);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  if (!offsetMinutes) return std::string(text) + "Z";
  char zone[16];
  // The sign is printed apart, hence the absolute values: -90 gives "-01:30".
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", *offsetMinutes < 0 ? '-' : '+',
                std::abs(*offsetMinutes) / 60, std::abs(*offsetMinutes) % 60);
  return std::string(text) + zone;
}

// Rounds to thousandths; the result is still in seconds: 1.23456 becomes 1.235.
double ms(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

}  // namespace

namespace {

// Builds each run as a start line, then its test, then an end line, and returns the exit status: 2
// for a wrong argument count, 1 when the last flush fails, else 0.
int generate(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s RUNS [SEED] > record.jsonl\n", argv[0]);
    return 2;
  }
  long runs = std::strtol(argv[1], nullptr, 10);
  // All random values come from this one generator, so an added, removed or moved draw changes
  // what follows it for the same seed.
  std::mt19937_64 rng(argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261224);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> gauss(0, 1);
  std::string out;
  const long long firstStart = 1766563200;  // 2025-12-24T08:00:00Z
  for (long r = 0; r < runs; ++r) {
    char id[40];
    // Laid out as a version 4 UUID: the literal 4 is the version, and the last mask keeps the
    // fourth group between 8000 and bfff. The 36 characters and the terminator fit in 40.
    std::snprintf(id, sizeof id, "%08llx-%04llx-4%03llx-%04llx-%012llx",
                  static_cast<unsigned long long>(rng() & 0xffffffffU),
                  static_cast<unsigned long long>(rng() & 0xffffU),
                  static_cast<unsigned long long>(rng() & 0xfffU),
                  static_cast<unsigned long long>((rng() & 0x3fffU) | 0x8000U),
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    int seq = 0;
    // Takes the next sequence number on each call, so lines must be put in the order they are
    // made. Keys added later follow these three, since ordered_json keeps insertion order.
    auto line = [&](const char* kind) {
      Json j;
      j["record"] = kind;
      j["run"] = id;
      j["seq"] = ++seq;
      return j;
    };
    auto put = [&](const Json& j) {
      out += j.dump();
      out += '\n';
      // Written out in blocks of just over 1 MiB, so memory does not grow with RUNS; the rest goes
      // out after the loop.
      if (out.size() > (1 << 20)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    };
    // The random part is at most 599 s, under the 900 s step, so starts still rise from run to
    // run.
    long long started = firstStart + r * 900 + static_cast<long long>(unit(rng) * 600);
    Json start = line("start");
    start["format"] = 2;
    start["version"] = "1.0.0";
    char candidate[16];
    std::snprintf(candidate, sizeof candidate, "K-%06ld", r % 50000);
    start["candidate"] = candidate;
    start["started"] = stamp(started, std::nullopt);
    start["local"] = stamp(started, 60);
    start["host"] = "ucebna-" + std::to_string(r % 12 + 1);
    start["columns"] = 80;
    start["rows"] = 25;
    start["term"] = "xterm-256color";
    put(start);

    double draw = unit(rng);
    // The limits are cumulative: 4 % quit, 3 % break, 33 % time-out and 60 % finished. A draw of
    // 0.05 is a break.
    const char* how = draw < 0.04   ? "quit"
                      : draw < 0.07 ? "break"
                      : draw < 0.40 ? "time-out"
                                    : "finished";
    double ability = gauss(rng);
    int score = 0;
    int answered = 0;
    int pauses = 0;
    double paused = 0;
    double testSeconds = 0;
    // A run that quits has just its start and end lines, with the counters left at zero.
    if (std::string(how) != "quit") {
      double at = 10 + unit(rng) * 20;
      Json countdown = line("countdown");
      countdown["at"] = ms(at);
      put(countdown);
      double budget = std::string(how) == "time-out" ? 2331.2 : 1e9;
      int last = std::string(how) == "break" ? 1 + static_cast<int>(unit(rng) * 40) : 80;
      double spent = 0;
      for (const dozovu::ItemGroup& g : dozovu::itemGroups()) {
        for (const dozovu::Item& item : g.items) {
          // Tested before anything is drawn, so items past the last one use up no random numbers.
          if (item.number > last) break;
          // Log-normal, with a median near 10 s, doubled in group 8 and at least 0.4 s. Rounded
          // here, so the totals add up the same values the lines show.
          double seconds =
              ms(std::max(0.4, std::exp(2.3 + 0.6 * gauss(rng)) * (g.number == 8 ? 2 : 1)));
          if (spent + seconds > budget) break;
          // Item 40 is neutral and item 76 gets 2. At ability 0 the logistic curve below then
          // gives chances of 0.5 and about 0.12.
          double difficulty = (item.number - 40) / 18.0;
          bool right = unit(rng) < 1 / (1 + std::exp(difficulty - ability));
          Json j = line("item");
          j["item"] = item.number;
          j["group"] = g.number;
          const std::vector<std::string>& entries = g.entriesOf(item);
          // Entries count from 1, the vector from 0. The text must be UTF-8 by now, because dump()
          // throws on invalid bytes.
          auto pick = [&](int entry) {
            return Json{
                {"entry", entry},
                {"text", utf8OfScreenText(trimmed(entries[static_cast<std::size_t>(entry - 1)]))}};
          };
          int size = static_cast<int>(entries.size());
          if (const auto* p = std::get_if<dozovu::PickIndex>(&item.rule)) {
            // A wrong pick is the next entry, wrapping at the end: of 4 entries, key 2 gives 3 and
            // key 4 gives 1.
            j["picks"] = Json::array({pick(right ? p->key : p->key % size + 1)});
          } else if (const auto* q = std::get_if<dozovu::PickPair>(&item.rule)) {
            int second = q->second;
            // A wrong pair keeps its first pick and takes the highest entry outside the pair: with
            // 5 entries and the pair 2 and 5, that is 4.
            for (int e = 1; !right && e <= size; ++e) {
              if (e != q->first && e != q->second) second = e;
            }
            j["picks"] = Json::array({pick(q->first), pick(second)});
          } else if (const auto* n = std::get_if<dozovu::NumberEquals>(&item.rule)) {
            j["typed"] = right ? dozovu::report::shortestText(n->keys.front()) : "0";
          } else if (const auto* t = std::get_if<dozovu::TextEquals>(&item.rule)) {
            j["typed"] = right ? utf8OfScreenText(t->keys.front()) : "X";
          } else if (const auto* u = std::get_if<dozovu::UpperTextEquals>(&item.rule)) {
            j["typed"] = right ? utf8OfScreenText(u->keys.front()) : "X";
          }
          j["correct"] = right;
          j["seconds"] = seconds;
          // Written before the item's seconds are added, so it marks the item's beginning.
          j["at"] = ms(at);
          put(j);
          at += seconds;
          spent += seconds;
          ++answered;
          score += right ? 1 : 0;
          if (unit(rng) < 0.004) {
            double length = ms(2 + unit(rng) * 60);
            Json p = line("pause");
            p["cause"] = unit(rng) < 0.7 ? "pause-key" : "suspend";
            p["at"] = ms(at);
            p["seconds"] = length;
            put(p);
            // A pause moves the run's clock but not `spent`, so it uses up none of the time
            // budget.
            at += length;
            ++pauses;
            paused += length;
          }
        }
      }
      testSeconds = std::string(how) == "time-out" ? 2331.2 : ms(spent);
    }
    // A quit run has null for score, percentage, band and rating; a broken-off one has the first
    // two but null for the others.
    bool began = std::string(how) != "quit";
    bool rated = std::string(how) == "finished" || std::string(how) == "time-out";
    const dozovu::RatingBand& band = dozovu::bandFor(score);
    std::string rating;
    for (std::string_view l : band.lines) rating += (rating.empty() ? "" : " ") + std::string(l);
    Json end = line("end");
    end["how"] = how;
    end["score"] = began ? Json(score) : Json(nullptr);
    end["percentage"] = began ? Json(dozovu::percentage(score)) : Json(nullptr);
    end["band"] = rated ? Json(band.number) : Json(nullptr);
    end["rating"] = rated ? Json(rating) : Json(nullptr);
    end["answered"] = answered;
    end["pauses"] = pauses;
    end["pausedSeconds"] = ms(paused);
    end["testSeconds"] = testSeconds;
    // A fixed 60 s is added to test and pause time: 1200.7 s and 30.5 s end the run 1291 s after
    // its start.
    end["ended"] = stamp(started + 60 + static_cast<long long>(testSeconds + paused), std::nullopt);
    put(end);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // An exception ends in a message on stderr and status 1, so standard output holds nothing but
  // records; lines still buffered are dropped.
  try {
    return generate(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_records: %s\n", e.what());
    return 1;
  }
}
