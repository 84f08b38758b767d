// The pack commands and the "/packs/" files, over a fake shell and a fake file chooser.

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <nlohmann/json.hpp>

#include "commands.hpp"
#include "packs/pack_archive.hpp"
#include "fake_shell.hpp"
#include "packs/pack_fixtures.hpp"

namespace sonitap {
namespace {

using nlohmann::json;
using testing::FakeApp;
namespace fs = std::filesystem;
namespace fixtures = packs::testing;

class PackCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sonitap-pack-commands-XXXXXX";
    base_ = mkdtemp(pattern);
    fixtures::write_pack(base_ / "single", fixtures::kSingleConfig, fixtures::single_files());
    fixtures::write_pack(base_ / "broken", R"({"key_define_type":"multi","defines":{"30":"gone.wav"}})", {});
    library_ = std::make_unique<PackLibrary>(
        packs::PackStore(base_ / "packs"),
        [this](shell::Window&, std::function<void(std::optional<std::string>)> done) { done(next_choice_); },
        [this](shell::Window&, const std::string& name, std::function<void(std::optional<std::string>)> done) {
          suggested_ = name;
          done(next_choice_);
        });
    library_->start(app_);
    library_->wait_idle();
    app_.clear_events();
  }
  void TearDown() override { fs::remove_all(base_); }

  // Runs a command and waits for the import it may have started.
  shell::Reply run(const char* command, const char* args = "{}") {
    const shell::Reply reply = run_command(app_, app_.main(), nullptr, command, args, library_.get());
    library_->wait_idle();
    return reply;
  }
  // The packs-changed events so far.
  std::vector<json> changes() const {
    std::vector<json> out;
    for (const auto& e : app_.events())
      if (e.name == kPacksChangedEvent) out.push_back(json::parse(e.payload));
    return out;
  }
  json last_event() const { return changes().back(); }

  fs::path base_;
  FakeApp app_;
  std::optional<std::string> next_choice_;
  std::string suggested_;
  std::unique_ptr<PackLibrary> library_;
};

TEST_F(PackCommands, ImportThroughTheChooserListsAtOnceAndRemoveTakesItAway) {
  EXPECT_EQ(run("list_packs"), shell::Reply::value("[]"));

  next_choice_ = std::nullopt;  // cancelled: nothing happens
  EXPECT_EQ(run("import_pack"), shell::Reply::value("true"));
  EXPECT_TRUE(app_.events().empty());

  next_choice_ = (base_ / "single" / "config.json").string();  // a config.json stands for its folder
  EXPECT_EQ(run("import_pack"), shell::Reply::value("true"));
  ASSERT_EQ(changes().size(), 1u);
  EXPECT_EQ(app_.events().front().name, kPackImportProgressEvent);
  EXPECT_EQ(json::parse(app_.events().front().payload), (json{{"source", "single"}, {"percent", 0}}));
  EXPECT_EQ(last_event()["imported"], "pack:fixture-single");
  EXPECT_EQ(last_event()["packs"][0]["name"], "Fixture Single");
  EXPECT_EQ(json::parse(run("list_packs").text).size(), 1u);

  // The pack's files are served by path, escapes decoded; nothing outside a pack is.
  EXPECT_TRUE(library_->read("/packs/fixture-single/sound.wav").has_value());
  EXPECT_TRUE(library_->read("/packs/fixture%2Dsingle/sound%2Ewav").has_value());
  for (const char* path : {"/packs/fixture-single/../../single/sound.wav", "/packs/fixture-single/%2E%2E/x",
                           "/packs/..%2Fsingle/sound.wav", "/packs/fixture-single", "/packs/fixture-single/%zz",
                           "/sounds/tabla/alpha.wav"})
    EXPECT_FALSE(library_->read(path).has_value()) << path;

  next_choice_ = (base_ / "broken").string();
  run("import_pack");
  EXPECT_EQ(last_event()["error"], "Pack not imported: gone.wav is missing");
  EXPECT_EQ(last_event()["packs"].size(), 1u);

  EXPECT_EQ(run("remove_pack", R"({"folder":"fixture-single"})"), shell::Reply::value("[]"));
  EXPECT_EQ(last_event()["packs"], json::array());
  EXPECT_FALSE(library_->read("/packs/fixture-single/sound.wav").has_value());
}

TEST_F(PackCommands, BadArgumentsAreRefusedBeforeAnythingChanges) {
  next_choice_ = (base_ / "single").string();
  run("import_pack");
  app_.clear_events();
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing required string"},
      {R"({"folder":true})", "expected a string, found another type"},
      {R"({"folder":"../single"})", "no installed pack \"../single\""},
      {R"({"folder":"nope"})", "no installed pack \"nope\""},
      {"[1]", "expected a JSON object"},
  };
  for (const auto& [args, message] : cases) {
    const shell::Reply reply = run("remove_pack", args);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.text.find(message), std::string::npos) << reply.text;
  }
  EXPECT_TRUE(app_.events().empty());
  EXPECT_EQ(json::parse(run("list_packs").text).size(), 1u);
  EXPECT_EQ(run("cancel_pack_import"), shell::Reply::value("false"));  // none runs
  const shell::Reply no_library = run_command(app_, app_.main(), nullptr, "list_packs", "{}");
  EXPECT_EQ(no_library, shell::Reply::error("sound packs are not available to command \"list_packs\""));
}

// The listing without what names where it is installed and when it was checked.
json listed_without_folder(json pack) {
  pack.erase("id");
  pack.erase("folder");
  pack.erase("revision");
  return pack;
}

TEST_F(PackCommands, AnExportedPackImportsAgainUnchanged) {
  fixtures::write_pack(base_ / "v2", R"({"name":"Round Trip","version":2,"key_define_type":"multi",
    "sound":"press/K{0-1}.wav","soundup":"up.wav","defines":{"28":"press/ENTER.wav","28-up":"up/ENTER.wav"}})",
                       {{"press/K0.wav", fixtures::tones_wav({300}, 80)}, {"press/K1.wav", fixtures::tones_wav({400}, 80)},
                        {"press/ENTER.wav", fixtures::tones_wav({500}, 80)}, {"up/ENTER.wav", fixtures::tones_wav({600}, 80)},
                        {"up.wav", fixtures::tones_wav({700}, 80)}});
  next_choice_ = (base_ / "v2").string();
  run("import_pack");
  const json original = last_event()["packs"][0];

  next_choice_ = (base_ / "shared.zip").string();
  EXPECT_EQ(run("export_pack", R"({"folder":"round-trip"})"), shell::Reply::value("true"));
  EXPECT_EQ(suggested_, "round-trip.zip");
  EXPECT_EQ(last_event()["exported"], (base_ / "shared.zip").string());
  ASSERT_TRUE(fs::exists(base_ / "shared.zip"));
  EXPECT_FALSE(fs::exists(base_ / "shared.zip.part"));

  run("import_pack");  // the same path, now a .zip
  EXPECT_EQ(last_event()["imported"], "pack:round-trip-2");
  const json again = last_event()["packs"][1];
  EXPECT_EQ(listed_without_folder(again), listed_without_folder(original));
  for (const char* file : {"config.json", "press/K1.wav", "up/ENTER.wav"})
    EXPECT_EQ(library_->read(std::string("/packs/round-trip/") + file), library_->read(std::string("/packs/round-trip-2/") + file));

  // Nowhere to write: the reason, and nothing left behind.
  next_choice_ = (base_ / "no-such-folder" / "x.zip").string();
  run("export_pack", R"({"folder":"round-trip"})");
  EXPECT_EQ(last_event()["error"], "Pack not exported: cannot write " + *next_choice_);
  EXPECT_FALSE(run("export_pack", R"({"folder":"nope"})").ok);
}

TEST_F(PackCommands, ChangesMadeByHandAreAnnouncedOnceAndBrokenFoldersListedWithTheirReason) {
  next_choice_ = (base_ / "single").string();
  run("import_pack");
  app_.clear_events();
  const auto refresh = [&] {
    library_->refresh(app_);
    library_->wait_idle();
  };
  refresh();  // nothing changed since the pages last heard
  EXPECT_TRUE(app_.events().empty());

  fixtures::write_pack(base_ / "packs" / "Hand Copied (v2)", fixtures::kMultiConfig, fixtures::multi_files());
  fixtures::write_pack(base_ / "packs" / "half-copied", R"({"name": "Half)", {});
  refresh();
  ASSERT_EQ(app_.events().size(), 1u);
  const json packs = last_event()["packs"];
  ASSERT_EQ(packs.size(), 3u);
  EXPECT_EQ(packs[0]["id"], "pack:Hand Copied (v2)");  // by folder name
  EXPECT_EQ(packs[2], json::parse(R"({"id":"pack:half-copied","folder":"half-copied","name":"half-copied",
                                      "error":"config.json is not valid JSON"})"));
  refresh();
  EXPECT_EQ(app_.events().size(), 1u);

  // A broken pack can be removed like any other.
  EXPECT_EQ(json::parse(run("remove_pack", R"({"folder":"half-copied"})").text).size(), 2u);
  EXPECT_FALSE(fs::exists(base_ / "packs" / "half-copied"));
  EXPECT_TRUE(library_->read("/packs/Hand%20Copied%20(v2)/keys/a.wav").has_value());
}

// Holds the worker thread at the first event `held` picks, until released.
class HeldWorker {
 public:
  HeldWorker(FakeApp& app, std::function<bool(const testing::EmittedEvent&)> held) : app_(app) {
    app.on_emit = [this, held = std::move(held)](const testing::EmittedEvent& e) {
      if (!held(e) || caught_.exchange(true)) return;
      reached_.set_value();
      // Bounded, so a job run on the caller's thread fails the test instead of hanging it.
      released_.wait_for(std::chrono::seconds(20));
    };
  }
  ~HeldWorker() { app_.on_emit = nullptr; }
  bool reached() { return reached_future_.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
  void release() { release_.set_value(); }

 private:
  FakeApp& app_;
  std::atomic<bool> caught_{false};
  std::promise<void> reached_;
  std::future<void> reached_future_ = reached_.get_future();
  std::promise<void> release_;
  std::future<void> released_ = release_.get_future();
};

TEST_F(PackCommands, AnExportRunsOffTheCallersThreadWithOnlyThePlayedFilesAndNeverThroughALink) {
  next_choice_ = (base_ / "single").string();
  run("import_pack");
  const fs::path installed = base_ / "packs" / "fixture-single";
  // A file the config does not name, 4 GiB but sparse: never read, never exported.
  fixtures::write_file(installed / "unused.bin", "");
  fs::resize_file(installed / "unused.bin", 4ull << 30);
  // A link placed where the .zip is first written must not be written through.
  const fs::path zip = base_ / "out.zip";
  fixtures::write_file(base_ / "victim", "keep");
  fs::create_symlink(base_ / "victim", zip.string() + ".part");
  app_.clear_events();

  HeldWorker held(app_, [](const testing::EmittedEvent& e) {
    return e.name == kPackImportProgressEvent && json::parse(e.payload).value("percent", 0) > 0;
  });
  library_->export_to(app_, "fixture-single", zip.string());  // returns at once
  ASSERT_TRUE(held.reached());
  // Half written: the page's commands are answered meanwhile, and the .zip is not in place.
  const shell::Reply listed = run_command(app_, app_.main(), nullptr, "list_packs", "{}", library_.get());
  EXPECT_TRUE(listed.ok);
  EXPECT_EQ(json::parse(listed.text)[0]["id"], "pack:fixture-single");
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_EQ(json::parse(app_.events().front().payload),
            (json{{"source", "out.zip"}, {"percent", 0}, {"exporting", true}}));
  held.release();
  library_->wait_idle();

  EXPECT_EQ(last_event()["exported"], zip.string());
  EXPECT_EQ(fixtures::read_file(base_ / "victim"), "keep");
  EXPECT_TRUE(fs::is_symlink(zip.string() + ".part"));
  const auto entries = packs::list_zip(zip);
  ASSERT_TRUE(std::holds_alternative<packs::SourceEntries>(entries));
  std::vector<std::string> names;
  for (const auto& e : std::get<packs::SourceEntries>(entries)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"fixture-single/config.json", "fixture-single/sound.wav"}));
}

TEST_F(PackCommands, AnExportCanBeCancelledAndLeavesNothing) {
  next_choice_ = (base_ / "single").string();
  run("import_pack");
  HeldWorker held(app_, [](const testing::EmittedEvent& e) { return e.name == kPackImportProgressEvent; });
  library_->export_to(app_, "fixture-single", (base_ / "out.zip").string());
  ASSERT_TRUE(held.reached());
  EXPECT_TRUE(library_->cancel_import());
  held.release();
  library_->wait_idle();
  EXPECT_EQ(last_event()["cancelled"], true);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(base_), {}).size(), 3u);  // single, broken, packs
}

TEST_F(PackCommands, APackOverItsBudgetsCopiedInByHandIsListedGreyedAndNeverServed) {
  // The reported case at the budget's scale: a file of 59 s of silence copied eleven times.
  const fs::path copied = base_ / "packs" / "Long Silence";
  nlohmann::json defines = nlohmann::json::object();
  fixtures::write_silent_flac(base_ / "59s.flac", 8000, 59);
  for (int i = 0; i < 11; ++i) {
    defines[std::to_string(16 + i)] = "part" + std::to_string(i) + ".flac";
    fs::create_directories(copied);
    fs::copy_file(base_ / "59s.flac", copied / ("part" + std::to_string(i) + ".flac"));
  }
  fixtures::write_file(copied / "config.json",
                       json{{"name", "Long"}, {"key_define_type", "multi"}, {"defines", defines}}.dump());
  library_->refresh(app_);
  library_->wait_idle();
  EXPECT_EQ(last_event()["packs"][0],
            (json{{"id", "pack:Long Silence"}, {"folder", "Long Silence"}, {"name", "Long Silence"},
                  {"error", "the pack's audio lasts more than 600 s in all (at part10.flac)"}}));
  // A page that stored this choice gets neither its sounds nor its files.
  EXPECT_FALSE(run("get_pack", R"({"folder":"Long Silence"})").ok);
  EXPECT_FALSE(library_->read("/packs/Long%20Silence/part0.flac").has_value());
  // Once it fits, it plays.
  for (int i = 1; i < 11; ++i) fs::remove(copied / ("part" + std::to_string(i) + ".flac"));
  library_->refresh(app_);
  library_->wait_idle();
  EXPECT_EQ(last_event()["packs"][0]["keyCount"], 11);
  EXPECT_EQ(last_event()["packs"][0]["problemCount"], 10);
  EXPECT_EQ(last_event()["packs"][0]["problems"].size(), 5u);
  EXPECT_TRUE(library_->read("/packs/Long%20Silence/part0.flac").has_value());
  const json full = json::parse(run("get_pack", R"({"folder":"Long Silence"})").text);
  EXPECT_EQ(full["keys"]["KeyQ"]["press"], json::parse(R"([{"file":"part0.flac"}])"));
  EXPECT_EQ(full["problems"].size(), 10u);
}

TEST_F(PackCommands, AFolderNamedInAnotherEncodingPlaysAndCanBeExportedAndRemoved) {
  const std::string latin1 = "Caf\xE9 100%";
  fixtures::write_pack(base_ / "packs" / latin1, fixtures::kMultiConfig, fixtures::multi_files());
  fixtures::write_pack(base_ / "packs" / "\xFF", R"({"name": "Half)", {});
  library_->refresh(app_);
  library_->wait_idle();
  const json packs = last_event()["packs"];
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0]["id"], "pack:Caf%E9 100%25");
  EXPECT_EQ(packs[0]["name"], "Fixture Multi");
  EXPECT_EQ(packs[1]["folder"], "%FF");
  EXPECT_EQ(packs[1]["name"], "\uFFFD");
  EXPECT_TRUE(run("get_pack", R"({"folder":"Caf%E9 100%25"})").ok);
  EXPECT_FALSE(run("get_pack", R"({"folder":"Caf\u00e9 100%"})").ok);
  // The page escapes the name once more in a file's address.
  EXPECT_TRUE(library_->read("/packs/Caf%25E9%20100%2525/keys/a.wav").has_value());

  next_choice_ = (base_ / "cafe.zip").string();
  EXPECT_EQ(run("export_pack", R"({"folder":"Caf%E9 100%25"})"), shell::Reply::value("true"));
  EXPECT_EQ(suggested_, "Caf%E9 100%25.zip");
  EXPECT_EQ(last_event()["exported"], next_choice_);

  EXPECT_EQ(json::parse(run("remove_pack", R"({"folder":"%FF"})").text).size(), 1u);
  EXPECT_EQ(json::parse(run("remove_pack", R"({"folder":"Caf%E9 100%25"})").text).size(), 0u);
  EXPECT_TRUE(fs::is_empty(base_ / "packs"));
}

TEST_F(PackCommands, DroppedFilesBeyondTheFirstAndDropsDuringAnImportAreNamed) {
  library_->import_dropped(app_, {(base_ / "single").string(), (base_ / "a.zip").string(), "/x/b.zip"});
  library_->wait_idle();
  const auto notes = [&] {
    std::vector<std::string> out;
    for (const json& change : changes())
      if (change.contains("notice")) out.push_back(change["notice"]);
    return out;
  };
  EXPECT_EQ(notes(), std::vector<std::string>{"One pack at a time: single is imported, 2 other files were not"});
  EXPECT_EQ(last_event()["imported"], "pack:fixture-single");

  app_.clear_events();
  HeldWorker held(app_, [](const testing::EmittedEvent& e) { return e.name == kPackImportProgressEvent; });
  library_->import_dropped(app_, {(base_ / "single").string()});
  ASSERT_TRUE(held.reached());
  library_->import_dropped(app_, {(base_ / "other.zip").string()});
  EXPECT_EQ(notes(), std::vector<std::string>{
                         "A pack is being imported or exported: other.zip was not imported; drop again when it ends"});
  held.release();
  library_->wait_idle();
  EXPECT_EQ(last_event()["imported"], "pack:fixture-single-2");
}

TEST_F(PackCommands, AnEntryNameThatIsNotUtf8IsShownReplacedAndTheProgramGoesOn) {
  const std::string wav = fixtures::tones_wav({440}, 50);
  const std::string name = "\xE9t\xE9\xE2\x80\xAE.wav";  // Latin-1 bytes and a direction override
  fixtures::write_zip(base_ / "dup.zip", {{"config.json", fixtures::kMultiConfig}, {name, wav}, {name, wav}});
  next_choice_ = (base_ / "dup.zip").string();
  EXPECT_EQ(run("import_pack"), shell::Reply::value("true"));
  EXPECT_EQ(last_event()["error"], "Pack not imported: the .zip holds \uFFFDt\uFFFD.wav twice");
  for (const auto& e : app_.events()) EXPECT_NO_THROW(json::parse(e.payload)) << e.payload;

  // A pack's own name reaches the page as safe text, cut to fit its card.
  fixtures::write_pack(base_ / "named", R"({"name":"A\u202e)" + std::string(100, 'n') + R"(","key_define_type":"multi","defines":{"30":"a.wav"}})",
                       {{"a.wav", wav}});
  next_choice_ = (base_ / "named").string();
  run("import_pack");
  EXPECT_EQ(last_event()["packs"][0]["name"], "A" + std::string(59, 'n') + "\u2026");
}

TEST_F(PackCommands, AnImportRunsOffTheCallersThreadAndCanBeCancelled) {
  // The chooser hands its choice over only when told, as a user would after a while.
  std::function<void(std::optional<std::string>)> pending;
  PackLibrary library(packs::PackStore(base_ / "packs"),
                      [&](shell::Window&, std::function<void(std::optional<std::string>)> done) { pending = done; });
  ASSERT_TRUE(library.import_chosen(app_, app_.main()));
  pending((base_ / "single").string());
  // Cancelling is accepted while it runs, but the import may pass its last check (or end)
  // before the request arrives: either outcome is whole, never half of each.
  EXPECT_TRUE(library.cancel_import() || changes().back().contains("imported"));
  library.wait_idle();
  const json outcome = changes().back();
  if (outcome.contains("cancelled")) {
    EXPECT_EQ(outcome["cancelled"], true);
    EXPECT_EQ(outcome["packs"], json::array());
  } else {
    EXPECT_EQ(outcome["imported"], "pack:fixture-single");
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base_ / "packs", ec))
    EXPECT_FALSE(e.path().filename().string().starts_with(".import-")) << e.path();
}

TEST_F(PackCommands, StagingLeftByAnInterruptedImportIsRemovedAtStart) {
  fixtures::write_file(base_ / "packs" / ".import-77" / "pack" / "big.wav", "left over");
  library_->start(app_);
  library_->wait_idle();
  EXPECT_FALSE(fs::exists(base_ / "packs" / ".import-77"));
}

}  // namespace
}  // namespace sonitap
