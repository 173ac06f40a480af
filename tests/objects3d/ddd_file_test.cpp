// The binary object file: its layout byte for byte, reading assembled files,
// read-write-read, versions, files cut at every length, hostile counts and
// indices, the item limit, failed saves, and a hostile corpus with a seeded
// mutation loop.
#include "objects3d/ddd_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/objects3d/object_files_test_support.h"

namespace {

using objfiletest::AssembleDdd;
using objfiletest::Bytes;
using objfiletest::DddFrame;
using objfiletest::DddItem;
using objfiletest::DddContents;
using objfiletest::ObjectFileTest;
using objfiletest::PutF32;
using objfiletest::PutU32;
using objfiletest::TwoFrameQuad;
using testsupport::CaptureStdout;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;

class BinaryObjectFile : public ObjectFileTest {
protected:
    // Builds a strip of three vertices in slot 1, with the normals as built
    // (all zero, table entry 0).
    void BuildTriangle() {
        SetNormalMode3D(0);
        BeginObject3D(1);
        AddVertex3D(0, 10, 3, 0, 0.5, 0x0000FF);
        AddVertex3D(255, 10, 3, 1, 0.5, 0x00FF00);
        AddVertex3D(0, 265, 3, 0, 1, 0x0000FF);
        EndObject3D();
    }
    using ObjectFileTest::Write;
    int Write(const MeshObject& mesh, const char* name) {
        int result = -1;
        log_ = CaptureStdout([&] { result = WriteDddFile(mesh, name); });
        return result;
    }
    int Save(const char* name, int slot = 1) {
        int result = -1;
        log_ = CaptureStdout([&] { result = static_cast<int>(SaveObject3D(BasicString(name), slot)); });
        return result;
    }
    std::string log_;
};

TEST_F(BinaryObjectFile, WritesABuiltObjectFieldByField) {
    BuildTriangle();
    ASSERT_EQ(Save("tri.ddd"), 1);

    Bytes expected = {0x17, 0xB3, 0xC6, 0x00, 0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F};
    PutU32(expected, 1);  // frames
    PutU32(expected, 3);  // colours: the strip code, red, green
    PutU32(expected, 4);  // pairs: the control item's and three vertices'
    for (std::uint32_t c : {0xFFFFFFFEu, 0x0000FFu, 0x00FF00u}) PutU32(expected, c);
    for (float f : {0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f}) PutF32(expected, f);
    PutU32(expected, 4);
    // x from 0 to 255, y from 10 to 265, z all 3: every scale 1, offsets
    // -0/1 = -0.0, -10 and -3.
    for (float f : {-0.0f, -10.0f, -3.0f, 1.0f, 1.0f, 1.0f}) PutF32(expected, f);
    for (std::uint8_t b : {0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 1, /**/ 255, 0, 0, 0, 2, /**/ 0, 255, 0, 0, 1})
        expected.push_back(b);

    const Bytes written = ReadFileBytes("tri.ddd");
    EXPECT_EQ(written, expected);
    ASSERT_EQ(written.size(), 24u + 12 + 32 + 28 + 20);
    // The -0.0 offset keeps its sign bit.
    EXPECT_EQ(Bytes(written.begin() + 72, written.begin() + 76), (Bytes{0x00, 0x00, 0x00, 0x80}));
    // Nothing else was left in the folder.
    EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"tri.ddd"});
}

TEST_F(BinaryObjectFile, AWrittenObjectReadsBackAsBuilt) {
    SetNormalMode3D(2);
    BeginObject3D(1);
    AddVertex3D(0, 0, 0, 0.25, 0.5, 0x0000FF);
    AddVertex3D(1, 0, 0, 0.75, 0.5, 0x00FF00);
    AddVertex3D(0, 1, 1, 0.25, 1.0, 0xFF0000);
    AddVertex3D(1, 1, 1, 0.75, 1.0, 0xFFFFFF);
    EndObject3D();
    ASSERT_EQ(Save("quad.ddd"), 1);
    const MeshObjectX& built = Ctx().Slot(1)->meshes.items[0];

    ASSERT_EQ(Read("quad.ddd"), 1);
    EXPECT_EQ(mesh_.normalsReady, 1);
    ASSERT_EQ(mesh_.frames.count, built.frames.count);
    ASSERT_EQ(mesh_.colourTable.count, built.colourTable.count);
    for (int i = 0; i < built.colourTable.count; ++i) EXPECT_EQ(mesh_.colourTable.items[i], built.colourTable.items[i]);
    ASSERT_EQ(mesh_.uList.count, built.uList.count);
    for (int k = 0; k < built.uList.count; ++k) {
        EXPECT_EQ(mesh_.uList.items[k], built.uList.items[k]);
        EXPECT_EQ(mesh_.vList.items[k], built.vList.items[k]);
    }
    const MeshGroup& a = built.frames.items[0];
    const MeshGroup& b = mesh_.frames.items[0];
    ASSERT_EQ(b.packed.count, a.packed.count);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.offset[k], a.offset[k]);
        EXPECT_EQ(b.scale[k], a.scale[k]);
    }
    for (int i = 0; i < a.packed.count; ++i) {
        const PackedVertex &p = a.packed.items[i], &q = b.packed.items[i];
        EXPECT_EQ(std::vector<int>({q.x, q.y, q.z, q.normalIndex, q.colourIndex}),
                  std::vector<int>({p.x, p.y, p.z, p.normalIndex, p.colourIndex}))
            << "item " << i;
        EXPECT_EQ(q.tangentIndex, 0);
        EXPECT_EQ(q.bitangentIndex, 0);
    }
    // Nothing is decoded unless asked for.
    EXPECT_EQ(b.buildVertices.count, 0);
}

TEST_F(BinaryObjectFile, ReadsAssembledFramesItemsTablesAndLists) {
    Write("quad.ddd", AssembleDdd(TwoFrameQuad()));
    ASSERT_EQ(Read("quad.ddd", nullptr, true), 1);
    ASSERT_EQ(mesh_.frames.count, 2);
    ASSERT_EQ(mesh_.colourTable.count, 3);
    EXPECT_EQ(mesh_.colourTable.items[0], kCodeStrip);
    EXPECT_EQ(mesh_.colourTable.items[2], 0x00FF00u);
    ASSERT_EQ(mesh_.uList.count, 5);
    EXPECT_EQ(mesh_.uList.items[4], 1.0f);
    EXPECT_EQ(mesh_.vList.items[3], 1.0f);
    // The reader holds exactly what the file says.
    EXPECT_EQ(mesh_.colourTable.growStep, 1);
    EXPECT_EQ(mesh_.colourTable.capacity, 4);

    const MeshGroup& f1 = mesh_.frames.items[1];
    EXPECT_EQ(f1.offset[1], -127.5f);
    EXPECT_EQ(f1.scale[2], 1.0f);
    ASSERT_EQ(f1.packed.count, 5);
    EXPECT_EQ(f1.packed.items[3].y, 255);
    EXPECT_EQ(f1.packed.items[3].normalIndex, 32);
    EXPECT_EQ(f1.packed.items[4].normalIndex, 200) << "kept as stored";

    // The decoded build vertices: (byte - offset) x scale, the table normal,
    // u and -v of the item's pair, the colour and its components.
    ASSERT_EQ(f1.buildVertices.count, 5);
    const BuildVertex& v3 = f1.buildVertices.items[3];
    EXPECT_FLOAT_EQ(v3.y, (255.0f + 127.5f) * (2.0f / 255));
    EXPECT_EQ(v3.nx, PackedNormalTable[32][0]);
    EXPECT_EQ(v3.ny, PackedNormalTable[32][1]);
    EXPECT_EQ(v3.u, 0.0f);
    EXPECT_EQ(v3.v, -1.0f);
    EXPECT_EQ(v3.colour, 0x0000FFu);
    EXPECT_EQ(v3.r, 1.0f);
    EXPECT_EQ(v3.g, 0.0f);
    // A normal index past the table decodes as entry 0.
    EXPECT_EQ(f1.buildVertices.items[4].nx, PackedNormalTable[0][0]);
    EXPECT_EQ(f1.buildVertices.items[0].colour, kCodeStrip);
}

TEST_F(BinaryObjectFile, ReadWriteReadGivesIdenticalBytes) {
    DddContents fewerPairs = TwoFrameQuad();
    fewerPairs.pairs.resize(6);  // items 3 and 4 have no pair
    DddContents noFrames = TwoFrameQuad();
    noFrames.frames.clear();
    for (const DddContents& layout : {TwoFrameQuad(), fewerPairs, noFrames}) {
        const Bytes original = AssembleDdd(layout);
        Write("a.ddd", original);
        ASSERT_EQ(Read("a.ddd"), 1);
        ASSERT_EQ(Write(mesh_, "b.ddd"), 1);
        EXPECT_EQ(ReadFileBytes("b.ddd"), original);
        ASSERT_EQ(Read("b.ddd"), 1);
        ASSERT_EQ(Write(mesh_, "c.ddd"), 1);
        EXPECT_EQ(ReadFileBytes("c.ddd"), original);
    }
}

TEST_F(BinaryObjectFile, OnlyVersionsThatAreNeitherAboveNorBelowAreRead) {
    const struct {
        double version;
        int result;
    } cases[] = {
        {1.02, 1},
        {1.0, 0},
        {1.1, 0},
        {std::nextafter(1.02, 2.0), 0},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DddContents layout = TwoFrameQuad();
        layout.version = c.version;
        Write("v.ddd", AssembleDdd(layout));
        std::string log;
        EXPECT_EQ(Read("v.ddd", &log), c.result);
        EXPECT_EQ(log, c.result ? "" : "Wrong .ddd version.\n# read error\nv.ddd\n");
        EXPECT_EQ(mesh_.frames.count, c.result ? 2 : 0);
    }
}

// A file cut after every length: only the whole file, or one cut where the
// counts, the colour table, the pairs and a frame record may end, reads.
TEST_F(BinaryObjectFile, FilesCutAtEveryLength) {
    const Bytes whole = AssembleDdd(TwoFrameQuad());
    const std::size_t colours = 24, pairs = colours + 12, frame0 = pairs + 40, frame1 = frame0 + 28 + 25;
    ASSERT_EQ(whole.size(), frame1 + 28 + 25);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        int result = 0, frames = 0;
        std::string firstLine = "# read error";
        if (length >= 4 && length < 12) {
            firstLine = "Wrong .ddd version.";
        } else if (length >= 12 && length < 16) {
            result = 1;  // no frame count: no frames
        } else if (length >= 16 && length < 20) {
            result = 1, frames = 1;  // two frames, no colours: the first is empty and ends the loop
        } else if (length >= frame0 && length < frame0 + 4) {
            result = 1, frames = 1;  // the first frame's count is missing
        } else if (length == whole.size()) {
            result = 1, frames = 2;
        }
        Write("cut.ddd", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        std::string log;
        EXPECT_EQ(Read("cut.ddd", &log), result);
        EXPECT_EQ(mesh_.frames.count, frames);
        if (result == 1) {
            EXPECT_EQ(log, "");
            for (int f = 0; f < frames && length < whole.size(); ++f) EXPECT_EQ(mesh_.frames.items[f].packed.count, 0);
        } else {
            EXPECT_EQ(log.substr(0, log.find('\n')), firstLine);
            EXPECT_EQ(log.substr(log.size() - 8), "cut.ddd\n");
            EXPECT_EQ(mesh_.colourTable.count, 0) << "the mesh is left empty";
        }
    }
}

TEST_F(BinaryObjectFile, CountsAndIndicesTheFileCannotBackAreRefused) {
    auto with = [](auto change) {
        DddContents s = TwoFrameQuad();
        change(s);
        return s;
    };
    const struct {
        const char* what;
        DddContents layout;
        int result;
    } cases[] = {
        {"a colour count of 2^32 - 1", with([](DddContents& s) { s.colourCount = 0xFFFFFFFFu; }), 0},
        {"a colour table ending one word past the file", with([](DddContents& s) { s.colourCount = 40; }), 0},
        {"a pair count of 2^29", with([](DddContents& s) { s.uvCount = 0x20000000u; }), 0},
        {"pairs ending past the file", with([](DddContents& s) { s.uvCount = 19; }), 0},
        {"an item count of 2^32 - 1", with([](DddContents& s) { s.frames[0].itemCount = 0xFFFFFFFFu; }), 0},
        {"an item count one past the file", with([](DddContents& s) { s.frames[1].itemCount = 6; }), 0},
        {"a colour index at the colour count", with([](DddContents& s) { s.frames[1].items[2].colour = 3; }), 0},
        {"a colour index of 255", with([](DddContents& s) { s.frames[0].items[0].colour = 255; }), 0},
        {"a frame count of 2^32 - 1 after real frames",
         with([](DddContents& s) { s.frameCount = 0xFFFFFFFFu; }), 0},
        {"a frame count of 2^32 - 1 after empty frames", with([](DddContents& s) {
             s.frameCount = 0xFFFFFFFFu;
             for (DddFrame& f : s.frames) f.items.clear();
         }),
         1},
        {"normal indices of 162 and 255", with([](DddContents& s) {
             s.frames[0].items[1].normal = 162;
             s.frames[0].items[2].normal = 255;
         }),
         1},
        {"more items than pairs", with([](DddContents& s) { s.pairs.resize(2); }), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("h.ddd", AssembleDdd(c.layout));
        std::string log;
        EXPECT_EQ(Read("h.ddd", &log), c.result);
        EXPECT_EQ(log, c.result ? "" : "# read error\nh.ddd\n");
    }
    // After empty frames the frame loop ends with the file: the two frames
    // and the one whose count is missing.
    Write("h.ddd", AssembleDdd(cases[9].layout));
    ASSERT_EQ(Read("h.ddd"), 1);
    EXPECT_EQ(mesh_.frames.count, 3);
}

TEST_F(BinaryObjectFile, IndicesPastTheTablesDecodeAsEntryZeroAndNoPair) {
    DddContents s = TwoFrameQuad();
    s.pairs.resize(4);  // pairs for items 0 and 1 only
    for (DddFrame& f : s.frames) f.items[1].normal = 170;
    Write("past.ddd", AssembleDdd(s));
    ASSERT_EQ(Read("past.ddd"), 1);
    mesh_.BuildRenderData();
    const GrowArray<BuildVertex>& v = mesh_.frames.items[0].renderVertices;
    ASSERT_EQ(v.count, 6);  // the strip's two triangles
    // Item 1 is the first corner: normal entry 0, its own pair; item 2 has none.
    EXPECT_EQ(v.items[0].nx, PackedNormalTable[0][0]);
    EXPECT_EQ(v.items[0].nz, PackedNormalTable[0][2]);
    EXPECT_EQ(v.items[1].u, 0.0f) << "item 2's pair would give 1";
    EXPECT_EQ(v.items[2].v, 0.0f) << "item 3's pair would give -1";
}

// 2^20 items over all frames are read; one more is a memory error.
TEST_F(BinaryObjectFile, AMeshHoldsAtMostTwoToTheTwentyItems) {
    for (std::uint32_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        DddContents s;
        s.colours = {0x0000FF};
        const std::uint32_t half = 1u << 19;
        s.frames.push_back(DddFrame{{0, 0, 0}, {1, 1, 1}, std::vector<DddItem>(half, DddItem{1, 2, 3, 4, 0}), {}});
        s.frames.push_back(
            DddFrame{{0, 0, 0}, {1, 1, 1}, std::vector<DddItem>(half + extra, DddItem{1, 2, 3, 4, 0}), {}});
        Write("big.ddd", AssembleDdd(s));
        std::string log;
        EXPECT_EQ(Read("big.ddd", &log), extra ? 0 : 1);
        EXPECT_EQ(log, extra ? "# malloc error\nbig.ddd\n" : "");
        EXPECT_EQ(mesh_.frames.count, extra ? 0 : 2);
    }
}

// 2^18 frames are read, even empty ones; one more is a memory error.
TEST_F(BinaryObjectFile, AMeshHoldsAtMostTwoToTheEighteenFrames) {
    for (std::size_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        Write("frames.ddd", AssembleDdd(objfiletest::ControlItemsOnly((1u << 18) + extra, 0)));
        std::string log;
        EXPECT_EQ(Read("frames.ddd", &log), extra ? 0 : 1);
        EXPECT_EQ(log, extra ? "# malloc error\nframes.ddd\n" : "");
        EXPECT_EQ(mesh_.frames.count, extra ? 0 : 1 << 18);
    }
}

TEST_F(BinaryObjectFile, AFileThatCannotBeOpenedLogsOnlyTheResolver) {
    mesh_.colourTable.Append(7);
    std::string log;
    EXPECT_EQ(Read("missing.ddd", &log), 0);
    EXPECT_EQ(log.find("# read error"), std::string::npos);
    EXPECT_NE(log.find("GetNoCaseName4Input - bailing out"), std::string::npos);
    EXPECT_EQ(mesh_.colourTable.count, 0) << "the mesh is emptied all the same";
}

TEST_F(BinaryObjectFile, AFileOfAnotherCaseIsReadAndReplaced) {
    BuildTriangle();
    Write("TRI.DDD", AssembleDdd(TwoFrameQuad()));
    ASSERT_EQ(Read("tri.ddd"), 1);
    EXPECT_EQ(mesh_.frames.count, 2);
    ASSERT_EQ(Save("tri.ddd"), 1);
    EXPECT_NE(log_.find("can open(\"TRI.DDD\") luckily"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("ok, write mode"), std::string::npos) << log_;
    EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"TRI.DDD"});
    ASSERT_EQ(Read("TRI.DDD"), 1);
    EXPECT_EQ(mesh_.frames.count, 1);
}

TEST_F(BinaryObjectFile, ANewFileIsLoggedAsTheWriterOpensIt) {
    BuildTriangle();
    ASSERT_EQ(Save("new.ddd"), 1);
    EXPECT_NE(log_.find("GetNoCaseName4Input - bailing out\nok, write mode - simply fopen now (1)\n"),
              std::string::npos)
        << log_;
    // Saving again replaces the file without a word.
    ASSERT_EQ(Save("new.ddd"), 1);
    EXPECT_EQ(log_, "");
    // A name as long as a folder entry may be still leaves room for the new
    // file written beside it.
    const std::string longest = std::string(251, 'n') + ".ddd";
    ASSERT_EQ(Save(longest.c_str()), 1);
    EXPECT_EQ(FolderEntries(dir_.Path()), (std::vector<std::string>{"new.ddd", longest}));
}

TEST_F(BinaryObjectFile, ASaveThatCannotWriteKeepsTheOldFileAndAnswersZero) {
    BuildTriangle();
    EXPECT_EQ(Save("no/such/folder/x.ddd"), 0);
    EXPECT_NE(log_.find("ok, write mode - simply fopen now (0)\ncan't write to file: no/such/folder/x.ddd\n"),
              std::string::npos)
        << log_;

    // A file-size limit cuts the write short in a child; the old file stays.
    const Bytes old = AssembleDdd(TwoFrameQuad());
    Write("kept.ddd", old);
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::printf("\n@result %d\n", g3D->SaveObject("kept.ddd", 1));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.out.find("can't write to file: kept.ddd\n\n@result 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFileBytes("kept.ddd"), old);
    EXPECT_EQ(FolderEntries(dir_.Path()), std::vector<std::string>{"kept.ddd"}) << "no new file is left";

    // A folder in the way of the name.
    ASSERT_EQ(::mkdir("taken.ddd", 0755), 0);
    EXPECT_EQ(Save("taken.ddd"), 0);
}

TEST_F(BinaryObjectFile, ASlotWithoutAMeshSavesNothing) {
    EXPECT_EQ(Save("empty.ddd", 7), 0);
    EXPECT_EQ(Save("empty.ddd", -1), 0);
    EXPECT_EQ(Save("empty.ddd", 4096), 0);
    EXPECT_EQ(log_, "");
    EXPECT_TRUE(FolderEntries(dir_.Path()).empty());
    // An object that ended empty still has its mesh: a file of no frames.
    BeginObject3D(2);
    EndObject3D();
    EXPECT_EQ(Save("empty.ddd", 2), 1);
    EXPECT_EQ(ReadFileBytes("empty.ddd").size(), 24u);
}

// Hand-made hostile files and a seeded mutation loop over valid ones, in a
// child: every read answers 0 or 1, leaves a mesh within the item limit and
// its colour indices within the table, and nothing leaks.
TEST_F(BinaryObjectFile, HostileFilesAreReadOrRefusedWithinBounds) {
    std::vector<Bytes> corpus;
    const Bytes valid = AssembleDdd(TwoFrameQuad());
    // (The file cut at every length is FilesCutAtEveryLength.)
    corpus.push_back(valid);
    for (std::uint32_t huge : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x00100001u}) {
        for (std::size_t at : {12u, 16u, 20u, 76u, 129u}) {
            Bytes b = valid;
            for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(huge >> (8 * k));
            corpus.push_back(b);
        }
    }
    Bytes zeros = valid;
    std::fill(zeros.begin() + 24, zeros.end(), 0);
    corpus.push_back(zeros);
    Bytes nul = {0x17, 0xB3, 0xC6, 0x00};
    nul.resize(64, 0);
    corpus.push_back(nul);

    objfiletest::ExpectBoundedRun([&] {
        std::string findings;
        MeshObjectX mesh;
        auto check = [&](const Bytes& bytes, const std::string& what) {
            findings += objfiletest::ReadHostileFile(mesh, "hostile.ddd", bytes, what, true);
        };
        for (std::size_t i = 0; i < corpus.size(); ++i) check(corpus[i], "case " + std::to_string(i));
        std::mt19937 rng(20240615);
        for (int i = 0; i < 200; ++i) check(objfiletest::Mutate(valid, rng), "mutation " + std::to_string(i));
        return findings;
    });
}

}  // namespace
