#include "report/record_reader.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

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
  // Counting goes on past the limit because finish() needs the total: with 103 damaged lines, 100
  // are named and 3 are counted at the end.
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
  if (batches_) {
    // The threads and their batches go before a view is made of the runs,
    // and their memory back to the system: the two need not add up.
    batches_.reset();
    ::malloc_trim(0);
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

namespace {

// An input read in chunks straight into batches, each handed to `handOver`
// (false: stop) once it holds LineBatch::kBytes or LineBatch::kLines line
// ends; a line begun at a batch's end goes on into the next one. What a
// read failed for in `error`; the bytes read in `bytesRead`. Runs on a
// thread of its own.
template <typename Empty, typename HandOver>
void readBatches(int fd, Empty empty, HandOver handOver, std::uint64_t& bytesRead, int& error) {
  std::unique_ptr<LineBatch> batch = empty();
  std::size_t whole = 0;  // the end of its last whole line
  std::size_t ends = 0;   // its line ends
  bool skipping = false;  // inside a line too long to read
  auto give = [&](std::unique_ptr<LineBatch> b) {
    b->through = bytesRead;
    return handOver(std::move(b));
  };
  for (;;) {
    // A batch's worth, or more of a line longer than that.
    std::size_t want =
        batch->size < LineBatch::kBytes ? LineBatch::kBytes - batch->size : kChunkBytes;
    batch->reserve(want);
    char* to = batch->data.get() + batch->size;
    ssize_t got = ::read(fd, to, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      batch->size = whole;  // a line cut by the failed read is not read
      break;
    }
    if (got == 0) {
      // The end: a last line without its line end is a line all the same.
      if (skipping) batch->leadingOverlong = true;
      break;
    }
    auto n = static_cast<std::size_t>(got);
    bytesRead += n;
    if (skipping) {
      const void* newline = std::memchr(to, '\n', n);
      if (newline == nullptr) continue;  // dropped, the batch still empty
      std::size_t past = static_cast<const char*>(newline) - to + 1;
      std::memmove(batch->data.get(), to + past, n - past);
      batch->size = n - past;
      batch->leadingOverlong = true;
      skipping = false;
      to = batch->data.get();
      n = batch->size;
    } else {
      batch->size += n;
    }
    ends += static_cast<std::size_t>(std::count(to, to + n, '\n'));
    const void* last = memrchr(to, '\n', n);
    if (last != nullptr) whole = static_cast<const char*>(last) - batch->data.get() + 1;
    if (batch->size - whole > kMaxLineBytes) {
      // Too long to be a record's line: what is whole before it goes,
      // the rest of it is skipped as it comes.
      batch->size = whole;
      if (!give(std::move(batch))) return;
      batch = empty();
      whole = ends = 0;
      skipping = true;
      continue;
    }
    while (whole > 0 && (batch->size >= LineBatch::kBytes || ends >= LineBatch::kLines)) {
      std::size_t cut = whole;
      if (ends > LineBatch::kLines) {
        // Short lines: the batch ends after its kLines-th.
        const char* data = batch->data.get();
        const char* at = data;
        for (std::size_t i = 0; i < LineBatch::kLines; ++i)
          at = static_cast<const char*>(std::memchr(at, '\n', batch->size - (at - data))) + 1;
        cut = static_cast<std::size_t>(at - data);
      }
      std::unique_ptr<LineBatch> next = empty();
      next->append(batch->data.get() + cut, batch->size - cut);
      batch->size = cut;
      if (!give(std::move(batch))) return;
      batch = std::move(next);
      // What came over: whole lines (when cut short), then a line begun.
      const char* data = batch->data.get();
      ends = static_cast<std::size_t>(std::count(data, data + batch->size, '\n'));
      last = memrchr(data, '\n', batch->size);
      whole = last != nullptr ? static_cast<const char*>(last) - data + 1 : 0;
    }
  }
  give(std::move(batch));
}

}  // namespace

bool RecordReader::readInBatches(LineSink& sink, bool first, InputFile& input, std::uint64_t before,
                                 std::uint64_t total) {
  if (!batches_) batches_ = std::make_unique<BatchParser>(BatchParser::threadsFor(total));
  BatchParser& parser = *batches_;
  lineAt_ = LineSink::kUnknownOffset;
  // Read on a thread of its own, parsed on the pool's, settled here in
  // order. The reader touches nothing of this pass but the input's
  // descriptor and its own batches; what it found is read after join().
  std::uint64_t bytesRead = 0;
  int error = 0;
  std::exception_ptr readerFailed;
  parser.reopen();
  std::thread reader([&parser, fd = input.fd(), &bytesRead, &error, &readerFailed] {
    try {
      readBatches(
          fd, [&] { return parser.empty(); },
          [&](std::unique_ptr<LineBatch> b) {
            if (b->size == 0 && !b->leadingOverlong) {
              parser.recycle(std::move(b));
              return true;
            }
            return parser.submitWhenRoom(std::move(b));
          },
          bytesRead, error);
    } catch (...) {
      readerFailed = std::current_exception();
    }
    parser.close();
  });
  std::uint64_t lines = 0;  // in the batches settled
  try {
    while (std::unique_ptr<LineBatch> b = parser.nextFed()) {
      runOf_.assign(b->entries.size(), nullptr);
      for (std::size_t i = 0; i < b->entries.size(); ++i) {
        const LineBatch::Entry& e = b->entries[i];
        if (e.overlong) {
          overlong(first, input, lines + e.number);
        } else {
          Hashes hashes{e.hash, e.runHash};
          RunSummary* known =
              e.sameRunAs >= 0 ? runOf_[static_cast<std::size_t>(e.sameRunAs)] : nullptr;
          runOf_[i] = settle(sink, first, input, b->text(e), lines + e.number, e.parsed,
                             b->lines[i], b->problems[i], &hashes, known);
        }
      }
      lines += b->lineCount;
      messages_.progress(before + b->through, total);
      parser.recycle(std::move(b));
    }
  } catch (...) {
    parser.abandon();
    reader.join();
    throw;
  }
  reader.join();
  if (readerFailed) std::rethrow_exception(readerFailed);
  if (error != 0) messages_.say(input.shown() + " nelze docist: " + std::strerror(error) + ".");
  offset_ = bytesRead;
  return error == 0;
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

RunSummary* RecordReader::settle(LineSink& sink, bool first, const InputFile& input,
                                 std::string_view text, std::uint64_t number, bool parsed,
                                 const RecordLine& line, const LineProblem& problem,
                                 const Hashes* hashes, RunSummary* known) {
  if (!parsed) {
    damagedLine(sink, first, input, text, number, problem.why, problem.torn);
    return nullptr;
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
    return nullptr;
  }
  RunSummary& run = known != nullptr    ? *known
                    : hashes != nullptr ? store_.runFor(line.run, hashes->run)
                                        : store_.runFor(line.run);
  if (first && run.lastInput != input_) {
    run.lastInput = input_;
    openHere_.push_back(run.order);
  }
  switch (run.ledger.take(line,
                          hashes != nullptr ? hashes->text : std::hash<std::string_view>{}(text))) {
    case LineLedger::Taken::kRepeat:
      if (first) ++repeats_;
      return &run;
    case LineLedger::Taken::kConflict:
      if (first && !run.conflict) {
        messages_.say(where(input, number) + ": beh " + runShown(run.id) +
                      " tu ma jiny radek nez na stejnem miste drive (stejne poradi, druhy"
                      " zacatek, konec nebo odpoved); plati prvni precteny.");
      }
      run.conflict = true;
      return &run;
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
  return &run;
}

}  // namespace dozovu::report
