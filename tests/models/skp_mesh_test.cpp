// The mesh reply of generated SketchUp files, read back as the 3D view
// reads it; the choice between the two formats; hostile files in a child
// whose address space is capped.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

#include "models/models.h"
#include "models/models_skp.h"
#include "models/skp_fixture.h"
#include "skp/skp_mesh.h"
#include "skp/skp_model_reader.h"
#include "support/body_caller.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

// Records a failed build with EXPECT and answers an empty string, since ASSERT can be used only in
// functions returning void. Callers carry on with that string and must check what they read from
// it.
std::string built(const std::string& name) {
  auto mesh = skp::build_skp_mesh(skp_fixture(name));
  EXPECT_TRUE(mesh.ok()) << name << ": " << mesh.error.text;
  return mesh ? *mesh : std::string();
}

// Takes ints so that values above 127 such as 0xA4 can be listed without a narrowing error; the
// cast to char keeps the same eight bits.
std::string style_bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

TEST(SkpMesh, TheSampleModelReadsBackAsWritten) {
  const std::string reply = built("sample.skp");
  const ParsedMesh m = MeshReader(reply).read();
  ASSERT_TRUE(m.whole);
  // Asserted, not just expected: the loop below uses the group index in tables of seven entries,
  // so a longer list would read past their ends.
  ASSERT_EQ(m.faces.size(), 7u);
  // Ids: layers Base 1, Hidden 2, Top 3; materials Red 4, Brick 5, Glass 6, Plain 7.
  const std::vector<std::vector<uint32_t>> layers = {{}, {2}, {3}, {}, {1}, {}, {}};
  // Groups 0, 1, 5 and 6 carry 200, 201, 202, 255, the same bytes as the fifth colour of the style
  // checked further down.
  const std::vector<std::array<uint8_t, 4>> colours = {
      {200, 201, 202, 255}, {200, 201, 202, 255}, {255, 128, 0, 255}, {200, 100, 50, 255},
      {0, 0, 255, 128},     {200, 201, 202, 255}, {200, 201, 202, 255}};
  const std::vector<size_t> triangles = {3, 1, 0, 2, 1, 2, 2};  // the holed face's count is the triangulator's
  const std::vector<bool> with_uvs = {false, false, true, true, true, true, false};
  for (size_t i = 0; i < m.faces.size(); ++i) {
    const auto& g = m.faces[i];
    EXPECT_EQ(g.layers, layers[i]) << i;
    EXPECT_EQ(g.colour, colours[i]) << i;
    // The positions must start at a multiple of four bytes, the size of one float.
    EXPECT_EQ(g.positions_at % 4, 0u) << i;
    // A 0 in the table skips the size check; the holed face is checked by its area instead.
    if (triangles[i] > 0) {
      EXPECT_EQ(g.positions.size(), 9 * triangles[i]) << i;
    }
    // Positions hold three floats for each corner and texture coordinates two: two triangles give
    // 18 floats and 12 coordinates. A group without coordinates has an empty list, not zeros.
    EXPECT_EQ(g.uvs.size(), with_uvs[i] ? g.positions.size() / 3 * 2 : 0) << i;
  }
  // The square of 10 with a hole of 2 keeps 96; the textured square 4.
  EXPECT_NEAR(plan_area(m.faces[2].positions), 96.0, 1e-9);
  for (float uv : m.faces[2].uvs) EXPECT_EQ(uv, 0.0f) << "a material without texture maps to 0, 0";
  EXPECT_NEAR(plan_area(m.faces[3].positions), 4.0, 1e-9);
  EXPECT_EQ(m.faces[3].texture, skp_fixture("brick.png"));
  for (size_t c = 0; c < m.faces[3].positions.size() / 3; ++c) {
    // The reply has y pointing up: a model point (x, y, z) is written as (x, z, -y). The model's y
    // is therefore the third float negated.
    const float x = m.faces[3].positions[3 * c], y = -m.faces[3].positions[3 * c + 2];
    EXPECT_FLOAT_EQ(m.faces[3].uvs[2 * c], x / 2) << "scaled by the material's x scale";
    EXPECT_FLOAT_EQ(m.faces[3].uvs[2 * c + 1], y / 4);
  }
  // Nested: the frame group at y 50 holds the triangle twice its size at z 1.
  const std::vector<float> frame = {0, 1, -50, 2, 1, -50, 0, 1, -52};
  std::vector<float> got = m.faces[1].positions;
  // Compares the floats in any order, so the corner a triangle starts with does not matter. The
  // corner (0, 52, 1) of the model shows up as 0, 1, -52.
  EXPECT_TRUE(std::is_permutation(got.begin(), got.end(), frame.begin())) << "nested transforms";
  // The divisor halves the placed triangle: (p + 10) / 2.
  std::vector<float> first = m.faces[0].positions;
  // A corner at 1 gives (1 + 10) / 2 = 5.5.
  EXPECT_NE(std::find(first.begin(), first.end(), 5.5f), first.end());
  // Skips the 18 floats of the first two triangles to reach the placed one. Halving both sides of
  // a triangle of area 0.5 leaves 0.5 / 4 = 0.125.
  EXPECT_NEAR(plan_area(std::vector<float>(first.begin() + 18, first.end())), 0.125, 1e-9);
  ASSERT_EQ(m.edges.size(), 3u);
  EXPECT_EQ(m.edges[0].layers, std::vector<uint32_t>{});
  // A segment is two ends of three floats, hence the 6. The reader test counts 24 plain edges in
  // the root, so the other 3 of these 27 come from a placed definition.
  EXPECT_EQ(m.edges[0].segments.size(), 27u * 6) << "the edge with flags 1 is left out";
  EXPECT_EQ(m.edges[1].layers, std::vector<uint32_t>{1});
  EXPECT_EQ(m.edges[1].segments.size(), 3u * 6);
  EXPECT_EQ(m.edges[2].layers, std::vector<uint32_t>{2});
  EXPECT_EQ(m.edges[2].segments.size(), 4u * 6);

  ASSERT_TRUE(m.style);
  // Six colours of four bytes and three single bytes, 27 in all. The closing 100 equals the ground
  // transparency the reader test finds in the same sample.
  EXPECT_EQ(*m.style, style_bytes({1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 200, 201, 202, 255,
                                   0xA4, 0xB2, 0xBB, 0xFF, 1, 0, 100}));
  ASSERT_EQ(m.layers.size(), 3u);
  EXPECT_EQ(m.layers[1].name, "Hidden");
  // Being hidden does not drop a layer's geometry: the groups on layer 2 above are in the reply,
  // and this flag travels beside them.
  EXPECT_EQ(m.layers[1].hidden, 1);
  EXPECT_EQ(m.layers[2].id, 3u);
  EXPECT_EQ(m.layers[2].hidden, 0);
  ASSERT_TRUE(m.camera);
  // Eye, target and up with the same change of axes as the positions: an up of (0, 0, 1) becomes
  // (0, 1, -0.0). Since -0.0 == 0.0, the sign of that zero is not tested.
  const std::array<double, 9> camera = {10, 5, 20, 0.5, 0.125, -0.25, 0, 1, -0.0};
  EXPECT_EQ(m.camera->eye_target_up, camera);
  EXPECT_EQ(m.camera->fov, 60);
  EXPECT_EQ(m.camera->perspective, 1);
  ASSERT_EQ(m.scenes.size(), 2u);
  EXPECT_EQ(m.scenes[0].name, "Front");
  ASSERT_TRUE(m.scenes[0].camera);
  // These values are sums of powers of two, which a double holds exactly, so the arrays can be
  // compared without a tolerance.
  const std::array<double, 9> front = {0.5, 0.25, 10, 0.5, 0.125, -0.25, 0.25, 1, -0.5};
  EXPECT_EQ(m.scenes[0].camera->eye_target_up, front);
  EXPECT_EQ(m.scenes[0].camera->fov, 35) << "180 is out of range";
  EXPECT_EQ(m.scenes[0].camera->perspective, 0);
  ASSERT_TRUE(m.scenes[0].style);
  // The scene does not borrow from the model's style: its second colour is 0xBD, 0xD1, 0xD0 where
  // the model has 4, 5, 6.
  EXPECT_EQ(*m.scenes[0].style, style_bytes({9, 9, 9, 255, 0xBD, 0xD1, 0xD0, 0xFF, 0xD2, 0xD0, 0xB9, 0xFF, 0, 0, 0, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xA4, 0xB2, 0xBB, 0xFF, 0, 0, 50}));
  EXPECT_EQ(m.scenes[1].name, "Plain");
  // A scene that stores no camera or style is reported without them, although the model has both.
  EXPECT_FALSE(m.scenes[1].camera);
  EXPECT_FALSE(m.scenes[1].style);
}

TEST(SkpMesh, AModelWithoutGeometryAnswersTheSectionsAlone) {
  const ParsedMesh m = MeshReader(built("empty.skp")).read();
  EXPECT_TRUE(m.whole);
  EXPECT_TRUE(m.faces.empty());
  EXPECT_TRUE(m.edges.empty());
  EXPECT_FALSE(m.style);
  EXPECT_FALSE(m.camera);
}

// Builds the start of a file in the older format: the string marker with count 0x0E (14
// characters), filler, and the class name at a chosen offset. A ZIP header is written over the
// filler only when zip_at is given.
std::string legacy_start(size_t version_map_at, size_t zip_at = std::string::npos) {
  std::string b("\xFF\xFE\xFF\x0E", 4);
  // At least 600 bytes, so the data reaches beyond both search windows and the file's length does
  // not decide the answer.
  b.resize(std::max<size_t>(version_map_at + 11, 600), 'x');
  b.replace(version_map_at, 11, "CVersionMap");
  if (zip_at != std::string::npos) b.replace(zip_at, 4, std::string("PK\x03\x04", 4));
  return b;
}

TEST(SkpMesh, TheFirstBytesChooseTheReader) {
  struct Case {
    std::string bytes;
    bool legacy;
  };
  // The older format needs the four-byte start, the name wholly inside the first 512 bytes and no
  // ZIP header wholly inside the first 256. At 502 the eleven-letter name ends at byte 512, one
  // too far.
  const std::vector<Case> cases = {
      {"", false},
      {std::string("\xFF\xFE\xFF", 3), false},
      {legacy_start(501), true},  // the name's last byte at 511
      {legacy_start(502), false},
      {legacy_start(10), true},
      {legacy_start(10, 200), false},  // a ZIP header wholly inside the first 256 bytes
      {legacy_start(10, 252), false},
      {legacy_start(10, 253), true},  // its last byte at 256
      {std::string("\xFF\xFE\xFF\x0D", 4) + legacy_start(10).substr(4), false},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(skp::is_legacy_skp(cases[i].bytes), cases[i].legacy) << i;
  auto legacy = skp::build_skp_mesh(legacy_start(10));
  ASSERT_FALSE(legacy.ok());
  // There is nothing to parse after the name, so an error is due; its prefix proves which of the
  // two readers was chosen.
  EXPECT_EQ(legacy.error.text.rfind("legacy parse: ", 0), 0u) << legacy.error.text;
  // Too short for the older format's marker, so the container parser answers, with the same text
  // as in the reader test.
  auto short_file = skp::build_skp_mesh("ab");
  EXPECT_EQ(short_file.error.text, "malformed header at offset 0x0: expected FF FE FF unicode string marker");
}

TEST(SkpMesh, TheCommandAnswersBytesOrTheSystemsError) {
  BodyCaller caller(register_models);
  Reply ok = caller.call("skp_mesh", {{"path", std::string(BM_SKP_FIXTURES) + "/sample.skp"}});
  ASSERT_EQ(ok.kind, Reply::Kind::Bytes) << error_of(ok);
  // The command must pass on the builder's bytes unchanged, so a second build of the same file has
  // to match to the last byte.
  EXPECT_EQ(ok.bytes, built("sample.skp"));
  EXPECT_NE(caller.call("skp_mesh", {}).error.find("missing required key path"), std::string::npos);
  Reply missing = skp_mesh(std::string(BM_SKP_FIXTURES) + "/missing.skp");
  EXPECT_EQ(missing.error, "No such file or directory (os error 2)");
  // The explicit length of 3 keeps the zero byte in the path. Handed to the system as a C string,
  // the path would end there and name the file "a".
  EXPECT_TRUE(skp_mesh(std::string("a\0b", 3)).is_error());
  EXPECT_EQ(skp_mesh(BM_SKP_FIXTURES).error, "Is a directory (os error 21)");
}

// A FIFO and a link to /dev/zero named .skp: refused at once, in a child
// with capped memory and time (a plain read would wait, or fill memory).
TEST(SkpMeshHostile, WhatIsNotARegularFileIsRefused) {
  // A writable array, because mkdtemp replaces the X's in place.
  char tmpl[] = "/tmp/bm-skp-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  ASSERT_EQ(::mkfifo((dir + "/pipe.skp").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.skp").c_str()), 0);
  for (const char* name : {"pipe.skp", "zero.skp"}) {
    // An EXPECT that fails in the child would not reach this process, so the comparison is turned
    // into an exit code, 0 for the right answer.
    test::CappedRun run = test::run_capped(
        [&] { return skp_mesh(dir + "/" + name).error == "Invalid argument (os error 22)" ? 0 : 1; }, 128,
        std::chrono::seconds(20));
    EXPECT_TRUE(run.passed()) << name << ": " << run.describe();
  }
  // Removes the link itself and does not follow it to /dev/zero.
  std::filesystem::remove_all(dir);
}

// Each hostile file runs in a child whose address space is capped: an
// answer (not a crash, not a kill) within bounded memory.
TEST(SkpMeshHostile, NestingAndHugeDeclarationsAnswerInBoundedMemory) {
  struct Case {
    const char* file;
    const char* answer_starts;  // empty: a mesh
  };
  const std::vector<Case> cases = {
      {"chain.skp", ""},                      // a million nested groups: 32 levels are drawn
      {"doubling.skp", "model too large: "},  // each level placing the next twice
      {"deep_records.skp", ""},               // a million nested records
      {"huge_declared.skp", "zip error: entry model.dat declares 2400000000 bytes"},
      {"huge_record.skp", "model.dat is not a TLV sequence"},
  };
  for (const auto& c : cases) {
    // Read before the child starts, so the file's bytes belong to what the child already holds and
    // do not use up its allowance.
    const std::string bytes = skp_fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const auto started = std::chrono::steady_clock::now();
    const int status = run_with_capped_memory(1024, [&] {  // one GiB above what the child holds
      // SIGALRM ends the process by default, so a hang turns into a death by signal, which the
      // parent reports.
      alarm(120);
      auto mesh = skp::build_skp_mesh(bytes);
      const std::string text = mesh ? std::string() : mesh.error.text;
      // Every string starts with the empty one, so an empty expectation has to be handled apart
      // and demands a mesh; rfind at position 0 is a prefix test.
      const bool right = std::string(c.answer_starts).empty() ? mesh.ok() : text.rfind(c.answer_starts, 0) == 0;
      if (!right) std::fprintf(stderr, "%s answered: %s\n", c.file, text.c_str());
      return right ? 0 : 1;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Needed besides the exit code: on Linux a child killed by a signal has 0 in the exit status
    // byte and would pass the next check alone.
    EXPECT_TRUE(WIFEXITED(status)) << c.file << ": the child died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.file;
    std::printf("%s answered in %.2f s\n", c.file, seconds);
  }
}

// One triangle plus one instance of the given definition. Element 9 of the transform is the shift
// along x. The definition need not exist yet, which lets a definition place itself.
skp::SkpEntities triangle_placing(uint64_t definition, double shift) {
  skp::SkpEntities e;
  e.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  skp::SkpFace face;
  face.loops = {{0, 1, 2}};
  e.faces.push_back(face);
  skp::SkpInstance instance;
  instance.definition = definition;
  instance.transform = skp::identity_transform();
  instance.transform[9] = shift;
  e.instances.push_back(instance);
  return e;
}

TEST(SkpMesh, NestingStopsAfterThirtyTwoLevels) {
  // A definition placing itself, placed once in the root: depths 1 to 32.
  skp::SkpModel model;
  model.definitions[1] = {1, "self", triangle_placing(1, 1)};
  // Takes the instance but not the triangle, so that the root adds no face of its own and the
  // count below is one triangle for each depth.
  model.root.instances = triangle_placing(1, 0).instances;
  skp::MeshBuilder builder(model, {});
  ASSERT_TRUE(builder.collect());
  ASSERT_EQ(builder.groups().faces.size(), 1u);
  EXPECT_EQ(builder.groups().faces.begin()->second.positions.size(), 32u * 9);

  // A definition placing another twice, and so on: refused, not walked 2^32 times.
  skp::SkpModel doubling;
  for (uint64_t id = 1; id <= 40; ++id) {
    doubling.definitions[id] = {id, "", triangle_placing(id + 1, 0)};
    // Copying an element of a vector into that same vector is allowed by push_back, even when it
    // has to grow.
    doubling.definitions[id].entities.instances.push_back(doubling.definitions[id].entities.instances[0]);
  }
  doubling.root.instances = triangle_placing(1, 0).instances;
  skp::MeshLimits limits;
  // The placements double with each level: 1 + 2 + 4 and so on reach 16383 at depth 14, so the
  // limit is passed long before the 32 levels are walked.
  limits.max_instances = 10000;
  skp::MeshBuilder refused(doubling, limits);
  EXPECT_FALSE(refused.collect());
}

// The inner transform ends in a divisor of 2 and the outer one in 0, so compose has to merge
// unequal divisors. The tolerance is there because the two ways round at different steps.
TEST(SkpMesh, TransformsComposeAsAppliedOneAfterTheOther) {
  skp::Transform inner{0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3, 2};  // a quarter turn, moved, divided by 2
  skp::Transform outer{2, 0, 0, 0, 2, 0, 0, 0, 2, -5, 0, 1, 0};  // doubled and moved
  const skp::Point p{3, -1, 4};
  const skp::Point once = skp::apply(outer, skp::apply(inner, p));
  const skp::Point both = skp::apply(skp::compose(outer, inner), p);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(once[size_t(i)], both[size_t(i)], 1e-12);
  // The added layer goes to its sorted place, one already present is not doubled, and no layer
  // leaves the set as it was.
  EXPECT_EQ(skp::with_layer({2, 9}, 5), (skp::LayerSet{2, 5, 9}));
  EXPECT_EQ(skp::with_layer({2, 9}, 9), (skp::LayerSet{2, 9}));
  EXPECT_EQ(skp::with_layer({2, 9}, std::nullopt), (skp::LayerSet{2, 9}));
}

}  // namespace
}  // namespace bm::test
