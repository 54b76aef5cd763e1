#include "report/record_merge.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "record/record_schema.h"
#include "record/record_text.h"
#include "report/replaced_file.h"
#include "report/report_pass.h"
#include "report/report_text.h"

namespace dozovu::report {
namespace {

// Where a line kept lies: its input and offset (48 bits), its length.
struct KeptLine {
  std::uint32_t order;  // its run's
  std::uint32_t seq;    // in format 1, the order read
  std::uint32_t length;
  std::uint32_t offsetLow;
  std::uint32_t inputAndHigh;  // input << 16 | offset >> 32

  std::size_t input() const { return inputAndHigh >> 16; }
  std::uint64_t offset() const { return (std::uint64_t{inputAndHigh & 0xFFFFU} << 32) | offsetLow; }
};
constexpr std::size_t kMostInputs = 0xFFFF;
constexpr std::uint64_t kMostOffset = (std::uint64_t{1} << 48) - 1;

// The pass of a merge: each new line's place, read serially (so that the
// reader knows where each line begins).
class Merging : public LineSink {
 public:
  Merging(RunStore& store, const std::vector<std::unique_ptr<InputFile>>& inputs)
      : store_(store), inputs_(inputs) {}

  bool damaged(const std::string&, const std::vector<std::string_view>& runs) override {
    for (std::string_view id : runs) store_.runFor(id).damaged = true;
    return true;
  }
  void kept(const RunSummary& run, const RecordLine& line, const InputFile& input,
            std::uint64_t offset, std::string_view text) override {
    // A merge's own note is written afresh where it still holds.
    if (line.kind == Kind::kLost) return;
    if (last_ >= inputs_.size() || inputs_[last_].get() != &input) {
      last_ = static_cast<std::size_t>(
          std::find_if(inputs_.begin(), inputs_.end(),
                       [&](const auto& in) { return in.get() == &input; }) -
          inputs_.begin());
    }
    if (offset == kUnknownOffset || offset > kMostOffset) {
      placeless = true;
      return;
    }
    // Format 1: the order read stands for the number.
    if (run.order >= read_.size()) read_.resize(run.order + 1, 0);
    std::uint32_t number = line.hasSeq ? line.seq : ++read_[run.order];
    lines.push_back({run.order, number, static_cast<std::uint32_t>(text.size()),
                     static_cast<std::uint32_t>(offset & 0xFFFFFFFFU),
                     static_cast<std::uint32_t>((last_ << 16) | (offset >> 32))});
  }

  std::vector<KeptLine> lines;
  bool placeless = false;  // a line whose place is not known: never, in a serial pass

 private:
  RunStore& store_;
  const std::vector<std::unique_ptr<InputFile>>& inputs_;
  std::size_t last_ = ~std::size_t{0};
  std::vector<std::uint32_t> read_;  // by run: format 1 lines kept so far
};

// The kept lines' bytes again, from their inputs, through a window of each.
class LineFetch {
 public:
  explicit LineFetch(const std::vector<std::unique_ptr<InputFile>>& inputs)
      : inputs_(inputs), windows_(inputs.size()) {}

  bool get(const KeptLine& line, std::string_view& text, std::string& why) {
    Window& w = windows_.at(line.input());
    std::uint64_t at = line.offset();
    if (at < w.start || at + line.length > w.start + w.bytes.size()) {
      constexpr std::size_t kWindow = std::size_t{256} << 10;
      w.bytes.resize(std::max<std::size_t>(kWindow, line.length));
      std::size_t got = 0;
      while (got < w.bytes.size()) {
        ssize_t n = ::pread(inputs_[line.input()]->fd(), w.bytes.data() + got, w.bytes.size() - got,
                            static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          why = inputs_[line.input()]->shown() + " nelze cist znovu: " + std::strerror(errno);
          w.bytes.clear();
          return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      w.bytes.resize(got);
      w.start = at;
      if (got < line.length) {
        why = inputs_[line.input()]->shown() + " se behem slucovani zkratil";
        return false;
      }
    }
    text = std::string_view(w.bytes).substr(at - w.start, line.length);
    return true;
  }

 private:
  struct Window {
    std::string bytes;
    std::uint64_t start = 0;
  };
  const std::vector<std::unique_ptr<InputFile>>& inputs_;
  std::vector<Window> windows_;
};

// Whether another process is writing the file open at `fd`: its lock held
// (runs and the class server lock it around each line), or, where the
// kernel can tell (a file of one's own, or as root), open for writing. A
// shared lock taken here stays until the descriptor is closed, so that no
// line is appended between the reading and the renaming.
bool writtenElsewhere(int fd, bool keepLock) {
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return true;
  // A read lease is refused while anyone has the file open for writing (a
  // descriptor of ours that could write would count too).
  bool writing = false;
  int mode = ::fcntl(fd, F_GETFL);
  if (mode < 0 || (mode & O_ACCMODE) != O_RDONLY) {
    // Not to be told here.
  } else if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else {
    writing = errno == EAGAIN;
  }
  if (!keepLock) ::flock(fd, LOCK_UN);
  return writing;
}

bool startsBefore(const RunSummary* a, const RunSummary* b) {
  if (a->hasStart != b->hasStart) return a->hasStart;
  if (a->hasStart) {
    std::int64_t sa = a->started.utcSeconds();
    std::int64_t sb = b->started.utcSeconds();
    if (sa != sb) return sa < sb;
  }
  return a->order < b->order;
}

std::string counted(std::uint64_t n) {
  return integerText(static_cast<std::int64_t>(n));
}

}  // namespace

std::optional<std::string> lostLine(std::string_view run) {
  nlohmann::ordered_json line;
  line[std::string(record::nameOf(record::Field::kRecord))] = std::string(record::kind::kLost);
  line[std::string(record::nameOf(record::Field::kRun))] = std::string(run);
  try {
    return line.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

int writeMergedRecord(const ReportRequest& request, std::vector<std::unique_ptr<InputFile>>& inputs,
                      Messages& msg, bool failed) {
  const std::string& out = *request.merge;
  const std::string shown = "'" + record::printable(out) + "'";
  // Nothing is written from part of the inputs.
  if (failed) {
    msg.say("slouceny zaznam " + shown + " se nezapsal: nektery zaznam nelze cist.");
    return kReportFailed;
  }
  if (inputs.size() > kMostInputs) {
    msg.say("slucovat lze nejvyse " + counted(kMostInputs) + " zaznamu najednou.");
    return kReportUsage;
  }
  OutputPath path = outputPathOf(out, inputs);
  if (path == OutputPath::kOther) {
    msg.say("vystup " + shown + " neni obycejny soubor.");
    return kReportUsage;
  }
  if (path != OutputPath::kMissing && !request.force) {
    msg.say("vystup " + shown + " uz existuje; prepsat ho lze s --force.");
    return kReportUsage;
  }
  for (auto& in : inputs) {
    std::string why;
    if (!in->holdOpen(why)) {
      msg.say(in->shown() + " nelze cist: " + why + ".");
      return kReportFailed;
    }
    if (in->seekable() && writtenElsewhere(in->fd(), true)) {
      msg.say(in->shown() +
              " prave zapisuje jiny program (bezici test nebo server); slucte ho, az skonci.");
      return kReportFailed;
    }
  }
  if (path == OutputPath::kFile) {
    int fd = ::open(out.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    bool busy = fd >= 0 && writtenElsewhere(fd, false);
    if (fd >= 0) ::close(fd);
    if (busy) {
      msg.say("vystup " + shown +
              " prave zapisuje jiny program (bezici test nebo server): jeho dalsi radky by se "
              "ztratily.");
      return kReportFailed;
    }
  }
  for (auto& in : inputs) {
    std::string why;
    if (!in->makeRereadable(why)) {
      msg.say(in->shown() + " nelze cist: " + why + ".");
      return kReportFailed;
    }
  }

  RunStore store;
  RecordReader reader(inputs, store, msg);
  Merging merging(store, inputs);
  if (!reader.pass(merging, true) || merging.placeless) {
    msg.say("slouceny zaznam " + shown + " se nezapsal: vstup nebyl precten cely.");
    return kReportFailed;
  }
  store.settle();
  sayAfterPass(msg, reader, allRuns(store));
  if (reader.linesRead() == 0 && reader.linesDamaged() > 0) {
    msg.say("v zaznamu neni zadny citelny radek; slouceny zaznam " + shown + " se nezapsal.");
    return kReportFailed;
  }

  std::vector<const RunSummary*> runs = allRuns(store);
  std::stable_sort(runs.begin(), runs.end(), startsBefore);
  std::vector<std::uint32_t> rank(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i)
    rank[runs[i]->order] = static_cast<std::uint32_t>(i);
  std::vector<KeptLine>& lines = merging.lines;
  // Each line's (run, number) is its own: no order among equals to keep.
  std::sort(lines.begin(), lines.end(), [&](const KeptLine& a, const KeptLine& b) {
    return rank[a.order] != rank[b.order] ? rank[a.order] < rank[b.order] : a.seq < b.seq;
  });

  // What --erase finds: runs and lines of each id.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> erased;
  for (const std::string& id : request.erase) erased.emplace(id, std::pair{0, 0});

  std::string why;
  std::unique_ptr<ReplacedFile> file = ReplacedFile::create(out, why);
  if (!file) {
    msg.say("slouceny zaznam " + shown + " nelze zalozit: " + why + ".");
    return kReportFailed;
  }
  LineFetch fetch(inputs);
  std::uint64_t runsWritten = 0;
  std::uint64_t linesWritten = 0;
  std::uint64_t stillIncomplete = 0;
  std::uint64_t unknownCandidate = 0;
  std::size_t at = 0;
  auto failedWrite = [&] {
    msg.say("slouceny zaznam " + shown + " nelze zapsat: " + file->why() + ".");
    return kReportFailed;
  };
  for (const RunSummary* run : runs) {
    auto gone = run->hasCandidate ? erased.find(std::string(run->candidate)) : erased.end();
    bool erase = gone != erased.end();
    if (erase) ++gone->second.first;
    if (!run->hasStart) ++unknownCandidate;
    bool any = false;
    for (; at < lines.size() && lines[at].order == run->order; ++at) {
      if (erase) {
        ++gone->second.second;
        continue;
      }
      std::string_view text;
      if (!fetch.get(lines[at], text, why)) {
        msg.say("slouceny zaznam " + shown + " se nezapsal: " + why.append("."));
        return kReportFailed;
      }
      if (!file->write(text) || !file->write("\n")) return failedWrite();
      ++linesWritten;
      any = true;
    }
    if (erase) continue;
    if (run->damaged) {
      std::optional<std::string> lost = lostLine(run->id);
      if (lost) {
        if (!file->write(*lost) || !file->write("\n")) return failedWrite();
        ++stillIncomplete;
        any = true;
      } else {
        msg.say("beh " + runShown(run->id) +
                " nelze v zaznamu oznacit za neuplny: jeho ID neni UTF-8.");
      }
    }
    if (any) ++runsWritten;
  }
  if (!file->commit()) return failedWrite();

  msg.say("slouceny zaznam " + shown + " zapsan: behu " + counted(runsWritten) + ", radku " +
          counted(linesWritten) + ".");
  if (reader.linesDamaged() > 0)
    msg.say("vynechano poskozenych radku: " + counted(reader.linesDamaged()) + ".");
  if (stillIncomplete > 0) {
    msg.say("behu, kterym chybi poskozeny radek, a zustavaji proto neuplne (radek \"lost\"): " +
            counted(stillIncomplete) + ".");
  }
  for (const auto& [id, found] : erased) {
    std::string who = "uchazec '" + record::printable(id) + "'";
    if (found.first == 0) {
      msg.say(who + " v zaznamu neni; nic nevymazano.");
    } else {
      msg.say("vymazan " + who + ": behu " + counted(found.first) + ", radku " +
              counted(found.second) + ".");
    }
  }
  if (!request.erase.empty() && unknownCandidate > 0) {
    msg.say("pozor: behu bez uvodniho radku, jejichz uchazec neni znam, zustalo " +
            counted(unknownCandidate) + ".");
  }
  return kReportOk;
}

}  // namespace dozovu::report
