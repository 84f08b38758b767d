// The embedded table: what the build tool stores and how a page's request finds a file.

#include "embedded_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_builder.hpp"

namespace sonitap {
namespace {

using embed::SourceFile;

class EmbeddedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    built_ = embed::build_table({
        {"/index.html", "<start>"},
        {"/404.html", "<not found>"},
        {"/mini-keyboard-overlay/index.html", "<overlay>"},
        {"/assets/index-abc123.js", "console.log(1)"},
        {"/sounds/tabla/enter.wav", std::string("RIFF\0\0WAVE", 10)},
        {"/sounds/veena/enter.wav", std::string("RIFF\0\0WAVE", 10)},
        {"/a b.txt", "spaced"},
        {"/%41.txt", "literal percent"},
        {"/docs.html", "<docs>"},
        {"/docs/index.html", "<docs folder>"},
    });
    for (const auto& [path, body] : built_.entries) entries_.push_back({path, body});
    table_ = {entries_, built_.bodies, reinterpret_cast<const unsigned char*>(built_.blob.data())};
  }

  std::string answer(std::string_view request) {
    const embedded::Entry* entry = embedded::resolve(table_, request);
    if (!entry) return "<none>";
    return embedded::read(table_, *entry).value_or("<damaged>");
  }

  embed::BuiltTable built_;
  std::vector<embedded::Entry> entries_;
  embedded::Table table_;
};

TEST_F(EmbeddedTable, RequestPathsFindTheirFiles) {
  struct Case {
    std::string request, body;
  };
  const Case cases[] = {
      {"", "<start>"},
      {"/", "<start>"},
      {"/index.html", "<start>"},
      {"/index", "<start>"},
      {"/mini-keyboard-overlay", "<overlay>"},
      {"/mini-keyboard-overlay/", "<overlay>"},
      {"/404", "<not found>"},
      {"/404/", "<not found>"},
      {"/404/index.html", "<not found>"},
      {"/docs", "<docs>"},  // P.html comes before P/index.html
      {"/docs/", "<docs>"},
      {"/assets/index-abc123.js", "console.log(1)"},
      {"/sounds/tabla/enter.wav", std::string("RIFF\0\0WAVE", 10)},
      {"/sounds/tabla/missing.wav", "<start>"},
      {"/INDEX.HTML", "<start>"},  // compared with case, falls back to the start page
      {"/a%20b.txt", "spaced"},
      {"/%2541.txt", "literal percent"},  // decoded once only
      {"/%41.txt", "<start>"},            // "%41" is "A"
      {"/a%2", "<start>"},
      {"/%", "<start>"},
      {"/%zz", "<start>"},
      {"/%00", "<start>"},
      {"/%ff%fe", "<start>"},
      {"//", "<start>"},
      {"/../index.html", "<start>"},
      {"index.html", "<start>"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(c.request), c.body) << "request " << c.request;
}

TEST_F(EmbeddedTable, IdenticalBodiesAreStoredOnceAnd404GetsItsAlias) {
  // 10 files plus the "/404/index.html" alias; two pairs share a body.
  EXPECT_EQ(built_.entries.size(), 11u);
  EXPECT_EQ(built_.bodies.size(), 9u);
  EXPECT_EQ(embedded::find(table_, "/404/index.html")->body,
            embedded::find(table_, "/404.html")->body);
  EXPECT_EQ(embedded::find(table_, "/sounds/tabla/enter.wav")->body,
            embedded::find(table_, "/sounds/veena/enter.wav")->body);
  EXPECT_EQ(embedded::find(table_, "/404"), nullptr);
}

TEST_F(EmbeddedTable, DamagedBodyIsReportedNotReturned) {
  embedded::Body broken = built_.bodies[0];
  broken.raw_size += 1;
  const embedded::Body bodies[] = {broken};
  const embedded::Entry entry{"/x", 0};
  const embedded::Table damaged{std::span(&entry, 1), bodies, table_.blob};
  EXPECT_FALSE(embedded::read(damaged, entry));
  EXPECT_FALSE(embedded::read(damaged, embedded::Entry{"/y", 5}));
}

TEST(EmbeddedTableBuild, KeepsAnExisting404FolderPage) {
  const auto built =
      embed::build_table({{"/index.html", "a"}, {"/404.html", "b"}, {"/404/index.html", "c"}});
  EXPECT_EQ(built.entries.size(), 3u);
  EXPECT_EQ(built.bodies.size(), 3u);
}

TEST(ContentType, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/a.JS", "text/javascript"},
      {"/assets/a.css", "text/css"},
      {"/icon.ico", "image/x-icon"},
      {"/logo.png", "image/png"},
      {"/sounds/tabla/a.wav", "audio/wav"},
      {"/sounds/README.md", "text/markdown"},
      {"/sounds.d/noext", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_TRUE(embedded::content_type(path).starts_with(type)) << path;
}

}  // namespace
}  // namespace sonitap
