// The text object file: its tokens and comments, the grammar with its
// versions, the conversion into build vertices with hostile indices and
// colours, the bounds of what a file may ask for, and a hostile corpus with a
// seeded mutation loop.
#include "objects3d/ddda_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "softrender/render_context.h"
#include "tests/objects3d/object_files_test_support.h"

namespace {

using objfiletest::Bytes;
using objfiletest::kRedTriangleText;
using objfiletest::ObjectFileTest;
using testsupport::BytesOf;

// The numbers ReadDddaNumber gives for a text, until and including the first
// 0 after the text ended (at most limit of them).
std::vector<float> Numbers(const std::string& text, DddaModel& model, std::size_t limit = 16) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    std::vector<float> out;
    while (out.size() < limit) {
        out.push_back(ReadDddaNumber(model, f));
        if (std::feof(f) && out.back() == 0.0f) break;
    }
    std::fclose(f);
    return out;
}

TEST(TextObjectTokens, WhiteSpaceCommentsAndNumbers) {
    const std::string longComment = "#" + std::string(10000, 'c') + "\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<float> numbers;
    } cases[] = {
        {"digits ended by a comment", "12#comment\n7", {12, 7, 0}},
        {"every kind of white space", "  \t\r\n 3.5 \t -2\r\n", {3.5f, -2, 0}},
        {"the C library's conversion", "1e2 abc 0x10 5xyz .5", {100, 0, 16, 5, 0.5f, 0}},
        {"only a comment", "# nothing here", {0}},
        {"a comment of 10,000 bytes", longComment + "42", {42, 0}},
        {"comments after comments", "9#a\n#b\n  #c\n8", {9, 8, 0}},
        {"a NUL byte inside a token", std::string("4\0" "5 6", 5), {4, 6, 0}},
        {"a long run of white space", std::string(5000, ' ') + "7", {7, 0}},
        {"a comment ending the file", "3 #", {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DddaModel model;
        EXPECT_EQ(Numbers(c.text, model), c.numbers);
        EXPECT_FALSE(model.tokenTooLong);
    }
}

TEST(TextObjectTokens, ATokenOver1023BytesIsTooLong) {
    for (std::size_t length : {1023u, 1024u, 100000u}) {
        SCOPED_TRACE(length);
        DddaModel model;
        Numbers("5 " + std::string(length, '1') + " 6", model, 3);
        EXPECT_EQ(model.tokenTooLong, length > 1023);
    }
}

class TextObjectFile : public ObjectFileTest {
protected:
    int Parse(const std::string& text) {
        Write("model.txt", text);
        int result = -1;
        testsupport::CaptureStdout([&] { result = ReadDddaText(model_, "model.txt"); });
        return result;
    }
    DddaModel model_;
};

TEST_F(TextObjectFile, TheRedTriangle) {
    ASSERT_EQ(Parse(kRedTriangleText), 1);
    EXPECT_TRUE(model_.uvPairs.empty());
    ASSERT_EQ(model_.faces.size(), 1u);
    EXPECT_EQ(model_.faces[0].r, 255);
    EXPECT_EQ(model_.faces[0].vertexIndices, (std::vector<std::int32_t>{0, 1, 2}));
    ASSERT_EQ(model_.frames.size(), 1u);
    ASSERT_EQ(model_.frames[0].vertices.size(), 3u);
    EXPECT_EQ(model_.frames[0].vertices[2].y, 1.0f);

    Write("red.txt", kRedTriangleText);
    ASSERT_EQ(Read("red.txt"), 1);
    ASSERT_EQ(mesh_.frames.count, 1);
    const MeshGroup& f = mesh_.frames.items[0];
    ASSERT_EQ(f.packed.count, 4);
    ASSERT_EQ(mesh_.colourTable.count, 2);
    EXPECT_EQ(mesh_.colourTable.items[0], kCodeFan);
    EXPECT_EQ(mesh_.colourTable.items[1], 0x0000FFu);
    EXPECT_EQ(f.packed.items[0].colourIndex, 0);
    EXPECT_EQ(f.packed.items[3].colourIndex, 1);
    EXPECT_EQ(f.buildVertices.count, 0) << "finalised";
    EXPECT_EQ(mesh_.uList.count, 4);
    EXPECT_EQ(mesh_.normalsReady, 0);
    mesh_.BuildRenderData();
    ASSERT_EQ(f.renderVertices.count, 3);
    // Quantised to 255 steps over the range.
    EXPECT_NEAR(f.renderVertices.items[1].x, 1.0f, 1.0f / 255);
    EXPECT_NEAR(f.renderVertices.items[2].y, 1.0f, 1.0f / 255);
    EXPECT_EQ(f.renderVertices.items[2].x, 0.0f);
    EXPECT_EQ(f.renderVertices.items[0].r, 1.0f);
    EXPECT_EQ(f.renderVertices.items[0].g, 0.0f);
}

TEST_F(TextObjectFile, TheFirstWordAndTheVersion) {
    const std::string body = " 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0";
    const std::string withNormals = " 0 1 9 9 9 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1";
    const struct {
        const char* what;
        std::string text;
        int result;
        float nz;  // the third vertex's nz
    } cases[] = {
        {"version 1.0", "DDDA 1.0" + body, 1, 0},
        {"version 1", "DDDA 1" + body, 1, 0},
        {"version 0", "DDDA 0" + body, 1, 0},
        {"version 1.1 reads normals", "DDDA 1.1" + withNormals, 1, 1},
        {"version 1.2", "DDDA 1.2" + body, 0, 0},
        {"a version that is no number", "DDDA x" + body, 1, 0},
        {"lower case", "ddda 1.0" + body, 0, 0},
        {"a longer first word", "DDDAA 1.0" + body, 0, 0},
        {"a comment after the first word", "DDDA# text\n1.0" + body, 1, 0},
        {"white space and comments only", "  # one\n\t# two\r\n   ", 0, 0},
        {"an empty file", "", 0, 0},
        {"the first word only", "DDDA", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Parse(c.text), c.result);
        if (c.result && !model_.frames.empty()) {
            ASSERT_EQ(model_.frames[0].vertices.size(), 3u);
            EXPECT_EQ(model_.frames[0].vertices[2].nz, c.nz);
            EXPECT_EQ(model_.frames[0].vertices[2].y, 1.0f);
        }
    }
    // Through the object reader a refused text is a read error.
    Write("lower.txt", "ddda 1.0" + body);
    std::string log;
    EXPECT_EQ(Read("lower.txt", &log), 0);
    EXPECT_EQ(log, "# read error\nlower.txt\n");
}

TEST_F(TextObjectFile, ColoursKeepTheirLowBytesAndBadIndicesGiveZeros) {
    // Two pairs; one face of five corners with components 256, -1, 511.9:
    // a vertex past the frame, a negative one, a pair past the list and a
    // negative pair.  Two frames; the second has only one vertex.
    Write("hostile.txt",
          "DDDA 1.1\n"
          "2  0.25 0.5  0.75 1\n"
          "1  256 -1 511.9 5   0 1  1 0  7 1  -1 0  1 -3\n"
          "2\n"
          "2  1 2 3 0 0 1   4 5 6 0 1 0\n"
          "1  -1 -2 -3 1 0 0\n");
    ASSERT_EQ(Read("hostile.txt", nullptr), 1);
    // Finalise drops the build vertices; convert again to see them.
    DddaModel model;
    ASSERT_EQ(ReadDddaText(model, "hostile.txt"), 1);
    MeshObjectX mesh;
    ConvertDddaModel(model, mesh);
    ASSERT_EQ(mesh.frames.count, 2);
    const GrowArray<BuildVertex>& f0 = mesh.frames.items[0].buildVertices;
    ASSERT_EQ(f0.count, 6);
    EXPECT_EQ(f0.items[0].colour, kCodeFan);
    EXPECT_EQ(f0.items[0].r, 1.0f);
    // 256 -> 0, -1 -> 255, 511 -> 255.
    EXPECT_EQ(f0.items[1].colour, 0xFFFF00u);
    EXPECT_EQ(f0.items[1].r, 0.0f);
    EXPECT_EQ(f0.items[1].g, 1.0f);
    // Corner 0: vertex 0 with pair 1.
    EXPECT_EQ(f0.items[1].x, 1.0f);
    EXPECT_EQ(f0.items[1].nz, 1.0f);
    EXPECT_EQ(f0.items[1].u, 0.75f);
    EXPECT_EQ(f0.items[1].v, 1.0f);
    // Corner 2: vertex 7 is past the frame, pair 1 is fine.
    EXPECT_EQ(f0.items[3].x, 0.0f);
    EXPECT_EQ(f0.items[3].nz, 0.0f);
    EXPECT_EQ(f0.items[3].u, 0.75f);
    // Corner 3: vertex -1, pair 0.
    EXPECT_EQ(f0.items[4].y, 0.0f);
    EXPECT_EQ(f0.items[4].u, 0.25f);
    // Corner 4: pair -3.
    EXPECT_EQ(f0.items[5].x, 4.0f);
    EXPECT_EQ(f0.items[5].u, 0.0f);
    EXPECT_EQ(f0.items[5].v, 0.0f);
    // The second frame has the same items; vertex 1 is past its list.
    const GrowArray<BuildVertex>& f1 = mesh.frames.items[1].buildVertices;
    ASSERT_EQ(f1.count, 6);
    EXPECT_EQ(f1.items[1].x, -1.0f);
    EXPECT_EQ(f1.items[2].x, 0.0f);
}

TEST_F(TextObjectFile, AModelWithoutPairsHasNoTextureCoordinates) {
    Write("nopairs.txt", "DDDA 1 0 1 1 2 3 3 0 5 1 6 2 7 1 3 1 1 1 2 2 2 3 3 3");
    DddaModel model;
    ASSERT_EQ(ReadDddaText(model, "nopairs.txt"), 1);
    MeshObjectX mesh;
    ConvertDddaModel(model, mesh);
    const GrowArray<BuildVertex>& v = mesh.frames.items[0].buildVertices;
    ASSERT_EQ(v.count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.items[i].u, 0.0f);
        EXPECT_EQ(v.items[i].v, 0.0f);
    }
    EXPECT_EQ(v.items[2].y, 2.0f);
    EXPECT_EQ(v.items[1].colour, 0x030201u);
}

// A corner normal of a version 1.1 file is normalised as a built one is: by
// its squared length summed in double precision.  The first is just too short
// to count; the second lies beside a tie between entries 66 and 68.
TEST_F(TextObjectFile, CornerNormalsAreNormalisedByTheirLengthInDouble) {
    const struct {
        const char* normal;
        int index;
    } cases[] = {
        {"-0.0003144735819660127 2.937871431640815e-05 -1.559661359351594e-05", 9},
        {"0.745366871 -0.22831884 -0.608283937", 66},
        {"0 0 -3", NearestPackedNormal(0, 0, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normal);
        Write("normal.txt", std::string("DDDA 1.1 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 ") + c.normal +
                                " 1 0 0 0 0 1 0 1 0 0 0 1");
        ASSERT_EQ(Read("normal.txt"), 1);
        ASSERT_EQ(mesh_.frames.items[0].packed.count, 4);
        EXPECT_EQ(mesh_.frames.items[0].packed.items[1].normalIndex, c.index);
        EXPECT_EQ(mesh_.frames.items[0].packed.items[2].normalIndex, NearestPackedNormal(0, 0, 1));
    }
}

// What a file asks for is bounded while it is parsed; numbers past the end of
// the file are zeros, so these files are a few bytes each.
TEST_F(TextObjectFile, CountsBeyondTheBoundsAreRefused) {
    const struct {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"2^20 pairs", "DDDA 1 1048576", 1},
        {"2^20 + 1 pairs", "DDDA 1 1048577", 0},
        {"a count of 3e9 pairs", "DDDA 1 3e9", 0},
        {"a negative pair count", "DDDA 1 -5 0 0", 1},
        {"2^20 + 1 faces", "DDDA 1 0 1048577", 0},
        {"one face of 2^20 corners", "DDDA 1 0 1 0 0 0 1048576", 0},
        {"2^20 items over 2^18 frames", "DDDA 1 0 1 0 0 0 3 0 0 1 0 2 0 262144", 1},
        {"2^20 + 4 items", "DDDA 1 0 1 0 0 0 3 0 0 1 0 2 0 262145", 0},
        {"2^20 + 1 empty frames", "DDDA 1 0 0 1048577", 0},
        {"2^18 empty frames", "DDDA 1 0 0 262144", 1},
        {"2^18 + 1 empty frames", "DDDA 1 0 0 262145", 0},
        {"2^20 items in faces that end with the file", "DDDA 1 0 1048575 255 0 0 1 0 0", 1},
        {"2^20 + 1 items in faces that end with the file", "DDDA 1 0 1048576 255 0 0 1 0 0", 0},
        {"2^20 + 1 vertices in one frame", "DDDA 1 0 0 1 1048577", 0},
        {"2^20 vertices over two frames", "DDDA 1 0 0 2 1 0 0 0 1048575", 1},
        {"2^20 + 1 vertices over two frames", "DDDA 1 0 0 2 1 0 0 0 1048576", 0},
        {"a NaN count", "DDDA 1 nan nan nan", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.text), c.result);
    }
}

// A converted frame keeps what it holds: its items, its triangles and its
// batch, each array about as large as its count, and no build vertices once
// they are quantised, so that many small frames take little each.
TEST_F(TextObjectFile, EachFrameKeepsOnlyWhatItHolds) {
    // Three frames of the red triangle, the second without vertices.
    Write("frames.txt", "DDDA 1 0 1 255 0 0 3 0 0 1 0 2 0 3  3 0 0 0 1 0 0 0 1 0  0  3 0 0 0 2 0 0 0 2 0");
    ASSERT_EQ(Read("frames.txt"), 1);
    mesh_.BuildRenderData();
    ASSERT_EQ(mesh_.frames.count, 3);
    EXPECT_LE(mesh_.frames.capacity, 4);
    ASSERT_EQ(mesh_.batchIds.count, 3);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const MeshGroup& g = mesh_.frames.items[f];
        EXPECT_EQ(g.packed.count, 4);
        EXPECT_LE(g.packed.capacity, 5);
        EXPECT_EQ(g.buildVertices.capacity, 0);
        EXPECT_EQ(g.renderVertices.count, 3);
        EXPECT_LE(g.renderVertices.capacity, 4);
        const swr::Batch& b = swr::gRenderContext.batches.items[mesh_.batchIds.items[f]];
        EXPECT_EQ(b.indices.count, 3);
        EXPECT_LE(b.vertices.capacity, 4);
        EXPECT_LE(b.indices.capacity, 4);
    }
    // Frames without items take no blocks at all.
    Write("empty.txt", "DDDA 1 0 0 3");
    ASSERT_EQ(Read("empty.txt"), 1);
    mesh_.BuildRenderData();
    ASSERT_EQ(mesh_.frames.count, 3);
    for (int f = 0; f < 3; ++f) {
        const MeshGroup& g = mesh_.frames.items[f];
        EXPECT_EQ(g.packed.capacity + g.buildVertices.capacity + g.renderVertices.capacity, 0) << f;
        const swr::Batch& b = swr::gRenderContext.batches.items[mesh_.batchIds.items[f]];
        EXPECT_EQ(b.vertices.capacity + b.indices.capacity, 0) << f;
    }
}

// Hand-made hostile texts and a seeded mutation loop over valid ones, in a
// child: every read answers 0 or 1 and leaves a mesh within the item limit,
// and nothing leaks.
TEST_F(TextObjectFile, HostileTextsAreReadOrRefusedWithinBounds) {
    const std::string cube =
        "DDDA 1.1 # a cube's faces with normals\n"
        "4 0 0 1 0 1 1 0 1\n"
        "6\n"
        "255 0 0 4 0 0 1 1 2 2 3 3  0 255 0 4 4 0 5 1 6 2 7 3\n"
        "0 0 255 4 0 0 4 1 7 2 3 3  255 255 0 4 1 0 5 1 6 2 2 3\n"
        "0 255 255 4 0 0 1 1 5 2 4 3  255 0 255 4 3 0 2 1 6 2 7 3\n"
        "2\n"
        "8 0 0 0 0 0 1  1 0 0 0 0 1  1 1 0 0 0 1  0 1 0 0 0 1  0 0 1 0 0 1  1 0 1 0 0 1  1 1 1 0 0 1  0 1 1 0 0 1\n"
        "8 0 0 0 0 1 0  2 0 0 0 1 0  2 2 0 0 1 0  0 2 0 0 1 0  0 0 2 0 1 0  2 0 2 0 1 0  2 2 2 0 1 0  0 2 2 0 1 0\n";
    std::vector<std::string> corpus = {
        kRedTriangleText,
        cube,
        "DDDA 1 2147483647",
        "DDDA 1 0 -2147483648 1 1",
        "DDDA 1 0 1 0 0 0 -7 1 3",
        "DDDA 1 0 1 0 0 0 3 99999 0 -99999 0 2147483647 2147483647 1 3",
        "DDDA 1 0 1 1e30 -1e30 nan 3 0 0 1 0 2 0 1 3 inf -inf nan 1 0 0 0 1 0",
        "DDDA 1 0 1 0 0 0 3 0 0 1 0 2 0 1 3 1e38 1e38 1e38 -1e38 -1e38 -1e38 0 0 0",
        std::string("DDDA\0 1 0", 9),
        "DDDA 1.1 0 1 0 0 0 3 0 0 1 0 2 0 1 2",
        "DDDA " + std::string(2000, '9'),
        "DDDA 1 #" + std::string(100000, 'x'),
        "DDDA 1 3 " + std::string(50000, ' ') + "1",
    };
    for (std::size_t n = 0; n < std::string(kRedTriangleText).size(); n += 4)
        corpus.push_back(std::string(kRedTriangleText).substr(0, n));

    objfiletest::ExpectBoundedRun([&] {
        std::string findings;
        MeshObjectX mesh;
        auto check = [&](const Bytes& bytes, const std::string& what) {
            findings += objfiletest::ReadHostileFile(mesh, "hostile.txt", bytes, what, false);
        };
        for (std::size_t i = 0; i < corpus.size(); ++i) check(BytesOf(corpus[i]), "case " + std::to_string(i));
        std::mt19937 rng(515);
        const Bytes valid[2] = {BytesOf(kRedTriangleText), BytesOf(cube)};
        for (int i = 0; i < 100; ++i) check(objfiletest::Mutate(valid[i % 2], rng), "mutation " + std::to_string(i));
        return findings;
    });
}

}  // namespace
