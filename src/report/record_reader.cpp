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

Messages::Messages(std::FILE* err)
    : Messages(err, fileno(err) >= 0 && ::isatty(fileno(err)) == 1, nowMs) {}

Messages::Messages(std::FILE* err, bool terminal, std::function<std::int64_t()> clockMs)
    : err_(err), terminal_(terminal), clockMs_(std::move(clockMs)) {
  start_ = clockMs_();
}

void Messages::say(const std::string& text) {
  clearProgress();
  if (err_ == nullptr) return;  // a pass whose findings were said already
  // Nothing better can be done when standard error itself fails.
  std::fprintf(err_, "dozovu: %s\n", text.c_str());
}

void Messages::progress(std::uint64_t done, std::uint64_t total) {
  if (!terminal_) return;
  std::int64_t now = clockMs_();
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

void Messages::disagreed(const std::string& text) {
  if (++disagreed_ <= kNamedDamaged) say(text);
}

void Messages::finish() {
  clearProgress();
  if (finished_) return;
  finished_ = true;
  if (damaged_ > kNamedDamaged)
    say("dalsich " + integerText(damaged_ - kNamedDamaged) + " poskozenych radku nevypsano.");
  if (disagreed_ > kNamedDamaged)
    say("dalsich " + integerText(disagreed_ - kNamedDamaged) +
        " radku s vysledkem, ktery neodpovida klici, nevypsano.");
  if (err_ != nullptr) std::fflush(err_);
}

std::string runShown(std::string_view id) {
  return record::printable(id);
}

bool AllRuns::damaged(const std::string&, const std::vector<std::string_view>& runs) {
  for (std::string_view id : runs) store_.runFor(id).damaged = true;
  return true;
}

namespace {

// A line without its trailing blanks; empty for a blank line.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.find_first_not_of(" \t") == std::string_view::npos) return {};
  return text;
}

std::string where(const InputFile& input, std::uint64_t number) {
  return input.shown() + ", radek " + integerText(static_cast<std::int64_t>(number));
}

}  // namespace

bool worthThreads(const std::vector<std::unique_ptr<InputFile>>& inputs) {
  std::uint64_t total = 0;
  for (const auto& input : inputs) {
    if (!input->seekable()) return true;
    total += input->size();
  }
  return total > kThreadedBytes;
}

bool RecordReader::pass(LineSink& sink, bool first) {
  bool whole = true;
  if (!first) store_.clearLedgers();
  input_ = 0;
  std::uint64_t total = 0;
  for (const auto& input : inputs_) total = input->seekable() ? total + input->size() : 0;
  std::uint64_t before = 0;                     // the bytes of the inputs read already
  const bool threaded = worthThreads(inputs_);  // once: there may be many inputs
  for (auto& input : inputs_) {
    std::string why;
    if (!input->begin(why)) {
      messages_.say(input->shown() + " nelze cist znovu: " + why + ".");
      whole = false;
      continue;
    }
    offset_ = 0;
    ++input_;
    openHere_.clear();
    prefixScans_ = 0;
    bool batched = sink.readsEveryLine() && threaded;
    bool read = batched ? readInBatches(sink, first, *input, before, total)
                        : readSerially(sink, first, *input, before, total);
    whole = whole && read;
    before += offset_;
    input->end();
  }
  return whole;
}

namespace {

// Each line of `reader` to `each(overlong, text)`, with the progress said on
// the way (the line's number only when asked: a search that skips lines
// counts them then); false when a read failed.
template <typename Each>
bool eachLine(LineReader& reader, Messages& messages, std::uint64_t before, std::uint64_t total,
              Each each) {
  std::string_view text;
  for (std::uint32_t count = 1;; ++count) {
    if (count % 4096 == 0) messages.progress(before + reader.offset(), total);
    LineReader::Result got = reader.next(text);
    if (got == LineReader::Result::kEnd) return true;
    if (got == LineReader::Result::kError) break;
    if (got == LineReader::Result::kOverlong) {
      each(true, std::string_view());
    } else if (!(text = trimmed(text)).empty()) {
      each(false, text);
    }
  }
  return false;
}

}  // namespace

bool RecordReader::readSerially(LineSink& sink, bool first, InputFile& input, std::uint64_t before,
                                std::uint64_t total) {
  LineReader reader(input.fd());
  if (input.seekable()) reader.skipLinesWithout(sink.onlyLinesWith());
  bool whole = eachLine(reader, messages_, before, total, [&](bool tooLong, std::string_view text) {
    if (tooLong) {
      overlong(first, input, reader.lineNumber());
      return;
    }
    RawHead head;
    bool known = readRawHead(text, head);
    if (!sink.wants(known ? &head : nullptr, text)) {
      ++passed_;
      return;
    }
    bool parsed = parser_.parsePadded(text, line_, problem_);
    // The number again: counting skipped lines is done
    // only when asked.
    lineAt_ = reader.lineStart();
    settle(sink, first, input, text, reader.lineNumber(), parsed, line_, problem_);
  });
  if (!whole)
    messages_.say(input.shown() + " nelze docist: " + std::strerror(reader.error()) + ".");
  offset_ = reader.offset();
  return whole;
}

bool RecordReader::readInBatches(LineSink& sink, bool first, InputFile& input, std::uint64_t before,
                                 std::uint64_t total) {
  if (!batches_) batches_ = std::make_unique<BatchParser>(BatchParser::threadsHere());
  BatchParser& parser = *batches_;
  LineReader reader(input.fd());
  lineAt_ = LineSink::kUnknownOffset;
  auto settleOldest = [&] {
    std::unique_ptr<LineBatch> b = parser.next();
    for (std::size_t i = 0; i < b->entries.size(); ++i) {
      const LineBatch::Entry& e = b->entries[i];
      if (e.overlong) {
        overlong(first, input, e.number);
      } else {
        Hashes hashes{e.hash, e.runHash};
        settle(sink, first, input, b->text(e), e.number, e.parsed, b->lines[i], b->problems[i],
               &hashes);
      }
    }
    parser.recycle(std::move(b));
  };
  std::unique_ptr<LineBatch> batch = parser.empty();
  bool whole = eachLine(reader, messages_, before, total, [&](bool tooLong, std::string_view text) {
    if (tooLong) {
      batch->addOverlong(reader.lineNumber());
    } else {
      batch->add(text, reader.lineNumber());
    }
    if (!batch->full()) return;
    if (parser.busy()) settleOldest();
    parser.submit(std::move(batch));
    batch = parser.empty();
  });
  if (!batch->entries.empty()) {
    if (parser.busy()) settleOldest();
    parser.submit(std::move(batch));
  } else {
    parser.recycle(std::move(batch));
  }
  while (parser.any()) settleOldest();
  if (!whole)
    messages_.say(input.shown() + " nelze docist: " + std::strerror(reader.error()) + ".");
  offset_ = reader.offset();
  return whole;
}

void RecordReader::overlong(bool first, const InputFile& input, std::uint64_t number) {
  if (!first) return;
  ++damaged_;
  messages_.damaged(where(input, number) + ": radek je delsi nez 1 MiB, preskocen.");
}

namespace {

// What is left of the run id in a line torn inside it: the bytes after its
// last `"run":"`, when no quote or escape closes them. Empty (and true) for
// a line torn before its run id; false when the id is whole.
bool tornRunPrefix(std::string_view text, std::string_view& prefix) {
  constexpr std::string_view kKey = R"("run":")";
  std::size_t at = text.rfind(kKey);
  if (at == std::string_view::npos) {
    prefix = {};
    return true;
  }
  std::string_view rest = text.substr(at + kKey.size());
  if (rest.find_first_of("\"\\") != std::string_view::npos) return false;
  prefix = rest;
  return true;
}

}  // namespace

std::vector<std::string_view> RecordReader::runsOfDamaged(std::string_view text, bool torn) {
  std::vector<std::string_view> runs;
  constexpr std::size_t kMostRuns = 8;
  auto named = [&](std::string_view id) {
    if (std::find(runs.begin(), runs.end(), id) == runs.end()) runs.push_back(id);
    return runs.size() < kMostRuns;
  };
  // Torn files joined by cat glue the fronts of several lines together:
  // each front's run id is read within that front, never across into the
  // next one's (whose opening quote would close a torn id).
  constexpr std::string_view kFront = R"({"record":)";
  for (std::size_t begin = 0; begin < text.size() && runs.size() < kMostRuns;) {
    std::size_t next = text.find(kFront, begin + 1);
    std::string_view front =
        text.substr(begin, next == std::string_view::npos ? next : next - begin);
    begin = next;
    forEachRawRunId(front, named);
    // A front followed by another was cut there.
    std::string_view prefix;
    // A torn line is its run's last (a run writes nothing after a failed
    // write), so its run is one still open here. Looked for a few hundred
    // times an input at most: a torn line is rare, and a file of nothing
    // else has every open run marked after the first.
    constexpr int kPrefixScans = 256;
    bool cut = torn || next != std::string_view::npos;
    if (cut && tornRunPrefix(front, prefix) && prefixScans_ < kPrefixScans) {
      ++prefixScans_;
      for (std::uint32_t order : openHere_) {
        const RunSummary& run = store_.runs()[order];
        if (run.hasEnd || run.id.substr(0, prefix.size()) != prefix) continue;
        if (std::find(runs.begin(), runs.end(), run.id) == runs.end()) runs.push_back(run.id);
      }
    }
  }
  return runs;
}

void RecordReader::damagedLine(LineSink& sink, bool first, const InputFile& input,
                               std::string_view text, std::uint64_t number, const std::string& why,
                               bool torn) {
  if (!first) return;
  ++damaged_;
  std::vector<std::string_view> runs = runsOfDamaged(text, torn);
  std::string named;
  if (runs.size() == 1) {
    named = " (beh " + runShown(runs[0]) + ", zaznam neuplny)";
  } else if (runs.size() > 1) {
    named = " (behy " + runShown(runs[0]) + " a " +
            integerText(static_cast<std::int64_t>(runs.size() - 1)) +
            " dalsi bez konce, zaznamy neuplne)";
  }
  std::string message = where(input, number) + ": " + why + named;
  if (sink.damaged(message + ", preskocen.", runs)) messages_.damaged(message + ", preskocen.");
}

void RecordReader::settle(LineSink& sink, bool first, const InputFile& input, std::string_view text,
                          std::uint64_t number, bool parsed, const RecordLine& line,
                          const LineProblem& problem, const Hashes* hashes) {
  if (!parsed) {
    damagedLine(sink, first, input, text, number, problem.why, problem.torn);
    return;
  }
  Hashes glued;
  if (problem.tailAt > 0) {
    // A torn line with a whole one glued to it: the torn front named, the
    // whole line taken as if it stood on a line of its own.
    if (first) {
      std::string_view front = text.substr(0, problem.tailAt);
      ++damaged_;
      std::vector<std::string_view> runs = runsOfDamaged(front, true);
      std::string named = runs.empty() ? "" : " (beh " + runShown(runs[0]) + ", zaznam neuplny)";
      std::string message = where(input, number) + ": " + problem.why + named +
                            "; useknuta cast preskocena, dalsi radek precten (soubory zadejte "
                            "jako samostatne argumenty, ne spojene).";
      if (sink.damaged(message, runs)) messages_.damaged(message);
    }
    text = text.substr(problem.tailAt);
    glued = {std::hash<std::string_view>{}(text), std::hash<std::string_view>{}(line.run)};
    hashes = &glued;
  }
  if (!sink.accepts(line)) {
    ++passed_;
    return;
  }
  RunSummary& run =
      hashes != nullptr ? store_.runFor(line.run, hashes->run) : store_.runFor(line.run);
  if (first && run.lastInput != input_) {
    run.lastInput = input_;
    openHere_.push_back(run.order);
  }
  switch (run.ledger.take(line,
                          hashes != nullptr ? hashes->text : std::hash<std::string_view>{}(text))) {
    case LineLedger::Taken::kRepeat:
      if (first) ++repeats_;
      return;
    case LineLedger::Taken::kConflict:
      if (first && !run.conflict) {
        messages_.say(where(input, number) + ": beh " + runShown(run.id) +
                      " tu ma jiny radek nez na stejnem miste drive (stejne poradi, druhy"
                      " zacatek, konec nebo odpoved); plati prvni precteny.");
      }
      run.conflict = true;
      return;
    case LineLedger::Taken::kNew:
      break;
  }
  if (first) {
    store_.absorb(run, line);
    ++read_;
    if (line.kind == Kind::kItem && line.correctDisagrees()) {
      messages_.disagreed(where(input, number) + ": beh " + runShown(run.id) + ", otazka " +
                          integerText(line.item) +
                          ": radek uvadi \"correct\": " + (line.storedCorrect ? "true" : "false") +
                          ", podle klice otazky je odpoved " +
                          (line.correct ? "spravne" : "spatne") + "; plati klic.");
    }
  }
  sink.kept(run, line, input, lineAt_, text);
  sink.take(run, line);
}

}  // namespace dozovu::report
