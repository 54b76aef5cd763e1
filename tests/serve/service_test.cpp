/*
 * Calls Service::handle with requests built by hand and checks the replies, so no socket or
 * network thread takes part. The fixture lays out a small site and a record file in a private
 * folder, loads both, and then builds the tokens and the service on top of them. What a post did
 * is judged by its status, by the record file's bytes on disk and by the service's counters. Tests
 * that need a known run first post its start line, because later lines and heartbeats are checked
 * against the candidate who owns the run.
 */
#include "serve/service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "serve_fixture.h"

namespace dozovu::serve {
namespace {

using testing::itemLine;
using testing::readAll;
using testing::startLine;
using testing::TempFolder;

const std::string kRun = "dddddddd-0000-4000-8000-000000000004";

// Matching is exact and case-sensitive: /Admin and /collect/ fall through to kSiteFile. Of the
// addresses listed, /collect and /alive are the two that want POST.
TEST(Routes, TheTableNamesEveryAddressAndWhatItTakes) {
  struct Case {
    const char* path;
    Route route;
    bool post;
  };
  const Case cases[] = {
      {"/", Route::kSiteFile, false},
      {"/index.html", Route::kSiteFile, false},
      {"/site.json", Route::kSettings, false},
      {"/collect", Route::kCollect, true},
      {"/alive", Route::kAlive, true},
      {"/admin", Route::kAdminPage, false},
      {"/admin/admin.js", Route::kAdminScript, false},
      {"/admin/admin.css", Route::kAdminStyle, false},
      {"/admin/runs.json", Route::kAdminRuns, false},
      {"/admin/report.csv", Route::kReportCsv, false},
      {"/admin/answers.csv", Route::kAnswersCsv, false},
      {"/admin/report.xlsx", Route::kReportXlsx, false},
      // Near misses are site files (and so not found).
      {"/admin/", Route::kSiteFile, false},
      {"/collect/", Route::kSiteFile, false},
      {"/Admin", Route::kSiteFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Routed r = routeOf(c.path);
    EXPECT_EQ(r.route, c.route);
    EXPECT_EQ(r.post, c.post);
  }
}

class ServiceTest : public ::testing::Test {
 protected:
  // Besides the real pages it plants two baits: .hidden inside the site folder, and secret.txt
  // beside it, which a path could reach only through "..". An ASSERT that fails here makes gtest
  // skip the test body, so the bodies may dereference site_ and store_.
  void SetUp() override {
    std::filesystem::create_directories(folder_.at("site/fonts"));
    testing::appendRaw(folder_.at("site/index.html"), "<!doctype html>page");
    testing::appendRaw(folder_.at("site/page.js"), "js");
    testing::appendRaw(folder_.at("site/fonts/f.ttf"), "ttf");
    testing::appendRaw(folder_.at("site/.hidden"), "no");
    testing::appendRaw(folder_.at("secret.txt"), "outside the site");
    std::string error;
    site_ = SiteFiles::load(folder_.at("site"), error);
    ASSERT_TRUE(site_) << error;
    store_ = RecordStore::open(folder_.at("runs.jsonl"), error);
    ASSERT_TRUE(store_) << error;
    // A fixed key in place of a random one gives the same personal tokens on every run.
    key_.fill(7);
    make(false);
  }
  // Builds the tokens and the service for one mode. A test calls it again with true to switch to
  // open mode; the site, the store and the key stay as they were. The download callback returns a
  // default Reply, so no report is built in these tests and a download's status only tells whether
  // the request was let through.
  void make(bool open) {
    tokens_ =
        std::make_unique<Tokens>(key_, std::vector<std::string>{"K-01", "K-02", "K-03"}, open);
    service_ = std::make_unique<Service>(
        *site_, *store_, *tokens_, open, [](Download) { return Reply{}; },
        [this](const std::string& line) { log_ += line; });
  }
  Reply get(const std::string& path) {
    Request r;
    r.method = "GET";
    r.path = path;
    return service_->handle(r);
  }
  Reply post(const std::string& path, const std::optional<std::string>& token,
             const std::string& body) {
    Request r;
    r.method = "POST";
    r.path = path;
    r.token = token;
    // The type carries a charset parameter, so each accepted post also shows that the content type
    // check tolerates one.
    r.contentType = "text/plain;charset=utf-8";
    r.body = body;
    return service_->handle(r);
  }
  std::string token(const std::string& id) const { return tokens_->personalToken(id); }
  // Reads the file from disk instead of asking the store, so comparing before and after catches
  // any byte written.
  std::string record() const { return readAll(folder_.at("runs.jsonl")); }

  TempFolder folder_;
  std::optional<SiteFiles> site_;
  std::unique_ptr<RecordStore> store_;
  Key key_{};
  std::unique_ptr<Tokens> tokens_;
  // Declared after the site, the store and the tokens it is built from. Members are destroyed in
  // reverse order, so the service goes first; keep this order.
  std::unique_ptr<Service> service_;
  std::string log_;
};

// The request path is looked up as it stands: it is neither normalised nor percent-decoded. Even
// /fonts/../index.html, which would resolve to a served file, is a 404.
TEST_F(ServiceTest, SiteFilesComeFromTheTableOnly) {
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"/", 200, "<!doctype html>page"},
      {"/index.html", 200, "<!doctype html>page"},
      {"/fonts/f.ttf", 200, "ttf"},
      {"/page.js", 200, "js"},
      {"/.hidden", 404, nullptr},
      {"/../secret.txt", 404, nullptr},
      {"/fonts/../../secret.txt", 404, nullptr},
      {"/fonts/../index.html", 404, nullptr},  // no path is resolved, not even inside
      {"/%2e%2e/secret.txt", 404, nullptr},
      {"/..%2fsecret.txt", 404, nullptr},
      {"//index.html", 404, nullptr},
      {"/index.html/", 404, nullptr},
      {"/missing.js", 404, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reply r = get(c.path);
    EXPECT_EQ(r.status, c.status);
    if (c.body != nullptr) {
      // Must be an ASSERT, since the next line dereferences the pointer. Site files travel in the
      // reply as a pointer to the loaded file, not in its body.
      ASSERT_NE(r.file, nullptr);
      EXPECT_EQ(r.file->bytes, c.body);
    } else {
      EXPECT_EQ(r.file, nullptr);
      // The text of secret.txt starts with this word, so finding it would mean the file's content
      // had leaked into the refusal.
      EXPECT_EQ(r.body.find("outside"), std::string::npos);
    }
  }
  EXPECT_EQ(site_->find("/fonts/f.ttf")->type, "font/ttf");
  EXPECT_EQ(SiteFiles::typeOf("x.js"), "text/javascript; charset=utf-8");
}

TEST_F(ServiceTest, MethodsOtherThanGetHeadAndPostAndTheWrongOneForAnAddressAreRefused) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  // HEAD is accepted at / as GET is, but refused at /alive, which takes POST. DELETE is refused
  // even at an address that does accept a post.
  const Case cases[] = {
      {"PUT", "/", 405},        {"DELETE", "/collect", 405}, {"OPTIONS", "/", 405},
      {"TRACE", "/", 405},      {"POST", "/", 405},          {"POST", "/admin", 405},
      {"GET", "/collect", 405}, {"HEAD", "/alive", 405},     {"HEAD", "/", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    Request r;
    r.method = c.method;
    r.path = c.path;
    Reply reply = service_->handle(r);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 405) {
      // HTTP requires a 405 to carry Allow. The test wants it as the one header and does not look
      // at its value.
      ASSERT_EQ(reply.headers.size(), 1U);
      EXPECT_EQ(reply.headers[0].first, "Allow");
    }
  }
}

TEST_F(ServiceTest, SiteSettingsNameTheTokensCandidate) {
  Request r;
  r.method = "GET";
  r.path = "/site.json";
  r.token = token("K-02");
  Reply reply = service_->handle(r);
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.noStore);
  // Compared as one string, so a change in the order of the keys or in the spacing fails here. The
  // token from the request comes back in the settings.
  EXPECT_EQ(reply.body, R"({"alive":"alive","candidate":"K-02","record":{"post":"collect"},)"
                        R"("station":null,"token":")" +
                            token("K-02") + "\"}");
  // A token that nobody holds gives 404, while a request without a token gives 403 below.
  r.token = "wrong";
  EXPECT_EQ(service_->handle(r).status, 404);
  // Without the reset the wrong token would still be sent, and the next check would say nothing
  // about a candidate named without a token.
  r.token.reset();
  r.candidate = "K-02";  // only --open takes a candidate from the address
  EXPECT_EQ(service_->handle(r).status, 403);
}

TEST_F(ServiceTest, WithOpenEachVisitGetsAFreshTokenForTheCandidateItNames) {
  make(true);
  Request r;
  r.method = "GET";
  r.path = "/site.json";
  // K-09 is not among the ids given to Tokens in make(), so open mode does not hold visitors to
  // that list.
  r.candidate = "K-09";
  Reply first = service_->handle(r);
  Reply second = service_->handle(r);
  ASSERT_EQ(first.status, 200);
  // The same request was sent twice, so the bodies can differ only in what the service makes
  // afresh, the token.
  EXPECT_NE(first.body, second.body);
  EXPECT_NE(first.body.find(R"("candidate":"K-09")"), std::string::npos);
  // An id that begins with an equals sign, which spreadsheets read as a formula, is refused as a
  // bad request.
  r.candidate = "=cmd";
  EXPECT_EQ(service_->handle(r).status, 400);
  r.candidate.reset();
  Reply anonymous = service_->handle(r);
  EXPECT_EQ(anonymous.status, 200);
  EXPECT_NE(anonymous.body.find(R"("candidate":null)"), std::string::npos);
}

TEST_F(ServiceTest, PostsThatARetryCannotMendAreRefusedAndTheRecordStaysAsItWas) {
  // Gives kRun an owner, K-01, and uses up seq 1, so that the item line in mine follows on as seq
  // 2.
  ASSERT_EQ(post("/collect", token("K-01"), startLine(kRun, "K-01") + "\n").status, 204);
  const std::string before = record();
  const std::string mine = itemLine(kRun, 2, 1) + "\n";
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::string body;
    int status;
  };
  // The bodies of the first four cases are a valid line, so the token alone decides their 403. The
  // sizes sit just over the limits: 64 * 1024 + 1 is 65537 bytes, and the long line is 16385
  // spaces and an x, 16386 bytes, far below the body limit, so its 413 comes from the line limit.
  const Case cases[] = {
      {"no token", std::nullopt, mine, 403},
      {"a made-up token", std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), mine, 403},
      {"the admin key as a token", tokens_->adminKey(), mine, 403},
      {"another candidate's token", token("K-02"), mine, 403},
      {"a start line naming another candidate", token("K-02"),
       startLine("eeeeeeee-0000-4000-8000-000000000005", "K-01") + "\n", 403},
      {"a body over 64 KiB", token("K-01"), std::string(64 * 1024 + 1, ' '), 413},
      {"a line over 16 KiB", token("K-01"), std::string(16 * 1024 + 1, ' ') + "x\n", 413},
      {"a last line without its newline", token("K-01"), itemLine(kRun, 2, 1), 400},
      {"no lines", token("K-01"), "\n\n", 400},
      {"not a record line", token("K-01"), mine + "{\"hello\":1}\n", 400},
      {"a format-1 line", token("K-01"),
       R"({"record":"item","run":"a1","item":1})"
       "\n",
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post("/collect", c.token, c.body).status, c.status);
    // A post is kept whole or not at all: the body of "not a record line" opens with a good line,
    // and that line must not reach the file either.
    EXPECT_EQ(record(), before);
  }
  // The token and the body are good here, so the content type is the one thing that can be
  // refused.
  Request wrongType;
  wrongType.method = "POST";
  wrongType.path = "/collect";
  wrongType.token = token("K-01");
  wrongType.contentType = "application/x-www-form-urlencoded";
  wrongType.body = mine;
  EXPECT_EQ(service_->handle(wrongType).status, 415);
  Request tooLarge = wrongType;
  tooLarge.contentType = "text/plain";
  // With the body emptied, its length cannot cause the 413; the flag alone must.
  tooLarge.body.clear();
  tooLarge.bodyTooLarge = true;  // as the network layer marks a body it stopped reading
  EXPECT_EQ(service_->handle(tooLarge).status, 413);
  EXPECT_EQ(record(), before);

  EXPECT_EQ(post("/collect", token("K-01"), mine + mine).status, 204);
  EXPECT_EQ(post("/collect", token("K-01"), mine).status, 204);  // a repeat: kept already
  // Stored are the start line and one copy of the item. The repeats are the second copy in the
  // double post and the single post after it, 1 + 1 = 2. Repeats are answered with 204, so a page
  // that sends again after a lost reply can stop. The refused posts above count in neither number.
  EXPECT_EQ(service_->counts().stored, 2U);
  EXPECT_EQ(service_->counts().repeats, 2U);
}

TEST_F(ServiceTest, HeartbeatsAreKeptForTheAdminViewOnly) {
  // The run must have an owner first, or the beat from K-02 could not be told apart from the one
  // from K-01.
  ASSERT_EQ(post("/collect", token("K-01"), startLine(kRun, "K-01") + "\n").status, 204);
  const std::string before = record();
  std::string beat = R"({"run":")" + kRun + R"(","item":4,"secondsLeft":1800,"pause":"hidden"})";
  EXPECT_EQ(post("/alive", token("K-01"), beat).status, 204);
  EXPECT_EQ(post("/alive", token("K-02"), beat).status, 403);  // not that candidate's run
  EXPECT_EQ(post("/alive", std::nullopt, beat).status, 403);
  // A beat without a run is accepted, but it must not disturb what is known of kRun, which is
  // checked below.
  EXPECT_EQ(post("/alive", token("K-01"), R"({"run":null,"item":null})").status, 204);
  EXPECT_EQ(post("/alive", token("K-01"), R"({"run":")" + kRun + R"(","pause":"nap"})").status,
            400);
  // The limit here is far smaller than the one for /collect: 5000 bytes are already too many.
  EXPECT_EQ(post("/alive", token("K-01"), std::string(5000, ' ')).status, 413);
  EXPECT_EQ(record(), before);

  Request admin;
  admin.method = "GET";
  admin.path = "/admin/runs.json";
  admin.key = tokens_->adminKey();
  Reply runs = service_->handle(admin);
  EXPECT_EQ(runs.status, 200);
  // The record holds just a start line, so the pause and the 1800 seconds can come only from the
  // first beat. They also show that the later beats, accepted or refused, did not overwrite it.
  EXPECT_NE(runs.body.find(R"("state":"paused")"), std::string::npos) << runs.body;
  EXPECT_NE(runs.body.find(R"("secondsLeft":1800)"), std::string::npos) << runs.body;
  EXPECT_NE(runs.body.find(R"("candidate":"K-01")"), std::string::npos) << runs.body;
}

TEST_F(ServiceTest, AdminAddressesWantTheKeyAndTellNothingWithoutIt) {
  // Puts a candidate and a run id into the record, so that a refusal has something it could give
  // away.
  ASSERT_EQ(post("/collect", token("K-01"), startLine(kRun, "K-01") + "\n").status, 204);
  for (const char* path : {"/admin", "/admin/runs.json", "/admin/report.csv", "/admin/answers.csv",
                           "/admin/report.xlsx"}) {
    // No key, a wrong key, and a candidate's valid token: holding a token must not open the admin
    // pages.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("wrong"),
          std::optional<std::string>(token("K-01"))}) {
      SCOPED_TRACE(std::string(path) + " " + key.value_or("(none)"));
      Request r;
      r.method = "GET";
      r.path = path;
      r.key = key;
      Reply reply = service_->handle(r);
      EXPECT_EQ(reply.status, 403);
      EXPECT_TRUE(reply.noStore);
      EXPECT_EQ(reply.body.find("K-01"), std::string::npos);
      EXPECT_EQ(reply.body.find(kRun), std::string::npos);
    }
    // The same address with the right key, which shows that the refusals above came from the key
    // and not from the path.
    Request r;
    r.method = "GET";
    r.path = path;
    r.key = tokens_->adminKey();
    Reply reply = service_->handle(r);
    EXPECT_EQ(reply.status, 200) << path;
    EXPECT_TRUE(reply.noStore);
  }
  // The page's script and style hold nothing of the record.
  EXPECT_EQ(get("/admin/admin.js").status, 200);
  EXPECT_EQ(get("/admin/admin.css").status, 200);
  EXPECT_NE(get("/admin/admin.js").body.find("runs.json"), std::string::npos);
}

}  // namespace
}  // namespace dozovu::serve
