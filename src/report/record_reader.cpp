#include "report/record_reader.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "record/record_text.h"
#include "report/report_text.h"

namespace dozovu::report {

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Progress shows after a second, then at most four times a second.
constexpr std::int64_t kFirstProgressMs = 1000;
constexpr std::int64_t kProgressStepMs = 250;

}  // namespace

Messages::Messages(std::FILE* err) : err_(err) {
  int fd = fileno(err);
  terminal_ = fd >= 0 && ::isatty(fd) == 1;
  start_ = nowMs();
}

void Messages::say(const std::string& text) {
  clearProgress();
  // Nothing better can be done when standard error itself fails.
  std::fprintf(err_, "dozovu: %s\n", text.c_str());
}

void Messages::progress(std::uint64_t done, std::uint64_t total) {
  if (!terminal_) return;
  std::int64_t now = nowMs();
  if (now - start_ < kFirstProgressMs || (shown_ && now - lastShown_ < kProgressStepMs)) return;
  lastShown_ = now;
  std::uint64_t mib = done >> 20;
  std::string text = "dozovu: precteno " + integerText(static_cast<std::int64_t>(mib)) + " MiB";
  if (total > 0 && done <= total) {
    text += " z " + integerText(static_cast<std::int64_t>(total >> 20)) + " MiB (" +
            integerText(static_cast<std::int64_t>(done * 100 / total)) + " %)";
  }
  std::fprintf(err_, "\r%s\033[K", text.c_str());
  std::fflush(err_);
  shown_ = true;
}

void Messages::clearProgress() {
  if (!shown_) return;
  std::fputs("\r\033[K", err_);
  shown_ = false;
}

void Messages::damaged(const std::string& text) {
  if (++damaged_ <= kNamedDamaged) say(text);
}

void Messages::finish() {
  clearProgress();
  if (finished_) return;
  finished_ = true;
  if (damaged_ > kNamedDamaged)
    say("dalsich " + integerText(damaged_ - kNamedDamaged) + " poskozenych radku nevypsano.");
  std::fflush(err_);
}

std::string runShown(std::string_view id) {
  return record::printable(id);
}

bool AllRuns::damaged(const std::string&, const std::vector<std::string_view>& runs) {
  for (std::string_view id : runs) store_.runFor(id).damaged = true;
  return true;
}

bool RecordReader::pass(LineSink& sink, bool first) {
  bool whole = true;
  if (!first) store_.clearLedgers();
  std::uint64_t total = 0;
  for (const auto& input : inputs_) total = input->seekable() ? total + input->size() : 0;
  std::uint64_t before = 0;  // the bytes of the inputs read already
  for (auto& input : inputs_) {
    std::string why;
    if (!input->begin(why)) {
      messages_.say(input->shown() + " nelze cist znovu: " + why + ".");
      whole = false;
      continue;
    }
    LineReader reader(input->fd());
    if (input->seekable()) reader.skipLinesWithout(sink.onlyLinesWith());
    std::string_view text;
    for (std::uint32_t count = 1;; ++count) {
      if (count % 4096 == 0) messages_.progress(before + reader.offset(), total);
      LineReader::Result got = reader.next(text);
      if (got == LineReader::Result::kEnd) break;
      if (got == LineReader::Result::kError) {
        messages_.say(input->shown() + " nelze docist: " + std::strerror(reader.error()) + ".");
        whole = false;
        break;
      }
      auto where = [&] {
        return input->shown() + ", radek " +
               integerText(static_cast<std::int64_t>(reader.lineNumber()));
      };
      if (got == LineReader::Result::kOverlong) {
        if (first) {
          ++damaged_;
          messages_.damaged(where() + ": radek je delsi nez 1 MiB, preskocen.");
        }
        continue;
      }
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
      if (text.find_first_not_of(" \t") == std::string_view::npos) continue;

      RawHead head;
      bool known = readRawHead(text, head);
      if (!sink.wants(known ? &head : nullptr, text)) {
        ++passed_;
        continue;
      }
      if (!parser_.parsePadded(text, line_, problem_)) {
        if (!first) continue;
        ++damaged_;
        std::vector<std::string_view> runs;
        forEachRawRunId(text, [&](std::string_view id) {
          if (std::find(runs.begin(), runs.end(), id) == runs.end()) runs.push_back(id);
          return runs.size() < 8;
        });
        std::string named = runs.empty() ? "" : " (beh " + runShown(runs[0]) + ", zaznam neuplny)";
        std::string message = where() + ": " + problem_.why + named + ", preskocen.";
        if (sink.damaged(message, runs)) messages_.damaged(message);
        continue;
      }
      if (!sink.accepts(line_)) {
        ++passed_;
        continue;
      }
      RunSummary& run = store_.runFor(line_.run);
      switch (run.ledger.take(line_, std::hash<std::string_view>{}(text))) {
        case LineLedger::Taken::kRepeat:
          if (first) ++repeats_;
          continue;
        case LineLedger::Taken::kConflict:
          if (first && !run.conflict) {
            messages_.say(where() + ": beh " + runShown(run.id) +
                          " tu ma jiny radek nez na stejnem miste drive (stejne poradi, druhy"
                          " zacatek, konec nebo odpoved); plati prvni precteny.");
          }
          run.conflict = true;
          continue;
        case LineLedger::Taken::kNew:
          break;
      }
      if (first) {
        store_.absorb(run, line_);
        ++read_;
      }
      sink.take(run, line_);
    }
    before += reader.offset();
  }
  return whole;
}

}  // namespace dozovu::report
