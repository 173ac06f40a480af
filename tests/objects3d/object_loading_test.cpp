// Loading object slots: binary and text objects, refused objects, a load into
// the slot being built, scene files with their folders, missing objects,
// texture numbers, counts and capitals, a file named many times, names that
// would leave their folder, a scene that lives only in the packed archive, and
// hostile scenes.
#include "objects3d/object_loading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/media_archive.h"
#include "gfx2d/image_files.h"
#include "runtime/engine_singletons.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/objects3d/object_files_test_support.h"

namespace {

using objfiletest::AssembleDdd;
using objfiletest::Bytes;
using objfiletest::DddContents;
using objfiletest::kRedTriangleText;
using objfiletest::ObjectFileTest;
using objfiletest::TwoFrameQuad;
using testsupport::BytesOf;
using testsupport::CaptureStdout;

class ObjectLoading : public ObjectFileTest {
protected:
    void SetUp() override {
        ObjectFileTest::SetUp();
        previousArchive_ = DataArchive;
        DataArchive = nullptr;
    }
    void TearDown() override {
        DataArchive = previousArchive_;
        ObjectFileTest::TearDown();
    }

    // LoadObject3D with the name in a variable; the variable afterwards.
    int Load(const std::string& name, int slot, std::string* resolved = nullptr) {
        BasicString variable(name.c_str());
        int result = -1;
        log_ = CaptureStdout([&] { result = static_cast<int>(LoadObject3D(variable, slot)); });
        if (resolved) *resolved = variable.CStr();
        return result;
    }
    ObjectSlot& SlotOf(int slot) { return *Ctx().Slot(slot); }
    // Draws a frame of the slot on the cleared target: true when a pixel changed.
    bool DrawsPixels(int slot, int frame) {
        ClearColour();
        SetupCamera3D(1, 100, 60);
        LookAt3D(1, 1, 5, 1, 1, 0);
        DrawObjectFrame3D(slot, frame);
        return CountPixels(0) < kWidth * kHeight;
    }

    void WriteQuad(const std::string& name) { Write(name, AssembleDdd(TwoFrameQuad())); }
    static void WritePicture(const std::string& name) {
        gfxtest::WriteBmpFile(name, 8, 4, [](int x, int y) -> std::uint32_t { return x == y ? 0x8000FF : 0x00FF00; });
    }
    static void WritePng(const std::string& name) {
        const std::vector<std::uint8_t> pixels(4 * 4 * 4, 0x80);
        CaptureStdout([&] { SavePngFile(name.c_str(), pixels.data(), 4, 4); });
    }

    std::string log_;
    MediaArchive* previousArchive_ = nullptr;
};

TEST_F(ObjectLoading, ABinaryObjectFillsItsSlot) {
    WriteQuad("quad.ddd");
    ASSERT_EQ(Load("quad.ddd", 3), 1);
    const ObjectSlot& s = SlotOf(3);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.scene, 0);
    ASSERT_EQ(s.meshes.count, 1);
    const MeshObjectX& m = s.meshes.items[0];
    ASSERT_EQ(m.frames.count, 2);
    EXPECT_EQ(m.frames.items[1].renderVertices.count, 6);
    EXPECT_GT(m.frames.items[1].radius, 0.0f);
    EXPECT_EQ(m.realColour, 1);
    EXPECT_EQ(CountFaces3D(3), 2);
    EXPECT_TRUE(DrawsPixels(3, 1));
}

TEST_F(ObjectLoading, ATextObjectFillsItsSlot) {
    Write("red.txt", kRedTriangleText);
    ASSERT_EQ(Load("red.txt", 0), 1);
    EXPECT_EQ(SlotOf(0).loaded, 1);
    EXPECT_EQ(CountFaces3D(0), 1);
}

TEST_F(ObjectLoading, ObjectsWithoutAnItemInTheirFirstFrameAreRefused) {
    DddContents emptyFirst = TwoFrameQuad();
    emptyFirst.frames[0].items.clear();
    DddContents noFrames = TwoFrameQuad();
    noFrames.frames.clear();
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"an empty first frame", AssembleDdd(emptyFirst)},
        {"no frames", AssembleDdd(noFrames)},
        {"a text without frames", BytesOf("DDDA 1 0 1 255 0 0 3 0 0 1 0 2 0 0")},
        {"three bytes of a scene tag", BytesOf(";DD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("bad.ddd", c.bytes);
        WriteQuad("quad.ddd");
        ASSERT_EQ(Load("quad.ddd", 2), 1);
        EXPECT_EQ(Load("bad.ddd", 2), 0);
        const ObjectSlot& s = SlotOf(2);
        EXPECT_EQ(s.loaded, 0);
        EXPECT_EQ(s.scene, 0);
        ASSERT_EQ(s.meshes.count, 1);
        EXPECT_EQ(s.meshes.items[0].frames.count, 0);
        EXPECT_EQ(CountFaces3D(2), 0);
    }
}

TEST_F(ObjectLoading, ANameFoundNowhereLeavesTheSlotAsItWas) {
    WriteQuad("quad.ddd");
    ASSERT_EQ(Load("quad.ddd", 1), 1);
    EXPECT_EQ(Load("missing.ddd", 1), 0);
    EXPECT_EQ(SlotOf(1).loaded, 1);
    EXPECT_EQ(CountFaces3D(1), 2);
    EXPECT_EQ(Load("", 1), 0);
    EXPECT_EQ(Load("quad.ddd", -1), 0);
    EXPECT_EQ(Load("quad.ddd", 4096), 0);
}

TEST_F(ObjectLoading, ALoadIntoTheSlotBeingBuiltEndsTheBuild) {
    WriteQuad("quad.ddd");
    BeginObject3D(5);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    ASSERT_EQ(Load("quad.ddd", 6), 1);
    EXPECT_EQ(buildSlot, 5) << "a load elsewhere leaves the build alone";
    ASSERT_EQ(Load("quad.ddd", 5), 1);
    EXPECT_EQ(buildSlot, -1);
    AddVertex3D(1, 1, 1, 0, 0, 0xFF);
    EndObject3D();
    EXPECT_EQ(SlotOf(5).meshes.items[0].frames.count, 2) << "the loaded object stays";
    EXPECT_EQ(CountFaces3D(5), 2);
}

// A slot that held a loaded object and is built anew grows its arrays by the
// usual steps: the exact sizes of the loaded frames must not make every added
// vertex move the whole frame.
TEST_F(ObjectLoading, ASlotBuiltAfterALoadGrowsByTheUsualSteps) {
    Write("red.txt", kRedTriangleText);
    ASSERT_EQ(Load("red.txt", 2), 1);
    BeginObject3D(2);
    for (int i = 0; i < 3000; ++i) AddVertex3D(i % 7, i % 5, i % 3, 0, 0, 0xFF);
    const GrowArray<BuildVertex>& built = SlotOf(2).meshes.items[0].frames.items[0].buildVertices;
    EXPECT_EQ(built.growStep, build::kGrowArrayStep);
    EXPECT_EQ(built.capacity % build::kGrowArrayStep, 0);
    EndObject3D();
    EXPECT_EQ(CountFaces3D(2), 2998) << "one strip of 3000 vertices";
}

TEST_F(ObjectLoading, AFileTaggedAsASceneIsAScene) {
    Write("tag.ddd", ";DDW");
    ASSERT_EQ(Load("tag.ddd", 4), 1);
    const ObjectSlot& s = SlotOf(4);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.scene, 1);
    EXPECT_EQ(s.meshes.count, 0);
    EXPECT_EQ(s.textureIds.count, 0);
    EXPECT_FALSE(DrawsPixels(4, 0)) << "an empty scene draws nothing";
}

// The scene's folder is the folder of its name, or the working folder.
TEST_F(ObjectLoading, SceneFilesFindTheirFilesBesideThem) {
    for (const std::string folder : {"", "levels/", "levels/deep/"}) {
        SCOPED_TRACE(folder);
        if (!folder.empty()) ::mkdir(folder.substr(0, folder.find('/')).c_str(), 0755), ::mkdir(folder.c_str(), 0755);
        Write(folder + "one.ddw", ";DDW\n[textures]\ncount=1\n1=pic.bmp\n[objects]\ncount=1\n1=a.ddd\n");
        WriteQuad(folder + "a.ddd");
        WritePicture(folder + "pic.bmp");
        ASSERT_EQ(Load(folder + "one.ddw", 7), 1);
        EXPECT_EQ(log_.find("failed"), std::string::npos) << log_;
        ASSERT_EQ(SlotOf(7).meshes.count, 1);
        EXPECT_EQ(SlotOf(7).meshes.items[0].frames.count, 2);
        ::unlink((folder + "a.ddd").c_str());
    }
    // Without its object beside it, the scene finds nothing in the working
    // folder's copy.
    WriteQuad("a.ddd");
    ASSERT_EQ(Load("levels/one.ddw", 7), 1);
    EXPECT_EQ(SlotOf(7).meshes.items[0].frames.count, 0);
}

TEST_F(ObjectLoading, AMissingObjectLeavesAnEmptyMesh) {
    WriteQuad("a.ddd");
    Write("bad.ddd", "DDDA 2.0");
    Write("two.ddw", ";DDW\n[objects]\ncount=3\n1=a.ddd\n2=missing.ddd\n3=bad.ddd\n");
    ASSERT_EQ(Load("two.ddw", 9), 1);
    const ObjectSlot& s = SlotOf(9);
    EXPECT_EQ(s.loaded, 1);
    EXPECT_EQ(s.scene, 1);
    ASSERT_EQ(s.meshes.count, 3);
    EXPECT_EQ(s.meshes.items[0].frames.count, 2);
    EXPECT_EQ(s.meshes.items[1].frames.count, 0);
    EXPECT_EQ(s.meshes.items[2].frames.count, 0);
    EXPECT_NE(log_.find("# read error\nbad.ddd\n"), std::string::npos) << log_;
    EXPECT_EQ(CountFaces3D(9), 2);
    EXPECT_TRUE(DrawsPixels(9, 0));
}

TEST_F(ObjectLoading, TextureNumbersCountFromOne) {
    WriteQuad("a.ddd");
    Write("t.ddw",
          ";DDW\n[objects]\ncount=4\n1=a.ddd\n2=a.ddd\n3=a.ddd\n4=a.ddd\n"
          "1ta=3\n1tb=0\n3ta=-2\n3tb=1.9\n4ta=1\n4tb=nonsense\n");
    ASSERT_EQ(Load("t.ddw", 1), 1);
    const GrowArray<MeshObjectX>& m = SlotOf(1).meshes;
    ASSERT_EQ(m.count, 4);
    const std::int32_t expected[4][2] = {{2, 0}, {0, 0}, {-2, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.items[i].sceneTextureA, expected[i][0]);
        EXPECT_EQ(m.items[i].sceneTextureB, expected[i][1]);
    }
}

TEST_F(ObjectLoading, TheTextureListHoldsAnEntryPerTexture) {
    WritePicture("pic.bmp");
    WritePng("pic.png");
    Write("junk.bmp", "neither BMP nor PNG");
    const struct {
        const char* textures;
        std::int32_t count;
    } cases[] = {
        {"count=-2\n1=pic.bmp\n", 0},
        {"count=0\n", 0},
        {"count=nonsense\n", 0},
        {"count=3\n1=pic.bmp\n2=pic.png\n3=junk.bmp\n", 3},
        {"count=2.9\n1=missing.bmp\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textures);
        Write("s.ddw", std::string(";DDW\n[textures]\n") + c.textures);
        ASSERT_EQ(Load("s.ddw", 2), 1);
        const GrowArray<std::int32_t>& ids = SlotOf(2).textureIds;
        ASSERT_EQ(ids.count, c.count);
        for (int i = 0; i < ids.count; ++i) EXPECT_EQ(ids.items[i], -1);
    }
    // The missing picture was looked for; the present ones were not missed.
    EXPECT_NE(log_.find("can't open(0): missing.bmp"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("pic."), std::string::npos) << log_;
}

TEST_F(ObjectLoading, SectionsAndKeysInCapitalsAreFound) {
    WriteQuad("a.ddd");
    Write("caps.ddw", ";DDW\n[OBJECTS]\nCOUNT=1\n1=A.DDD\n1TA=2\n[Textures]\nCount=1\n");
    ASSERT_EQ(Load("caps.ddw", 3), 1);
    ASSERT_EQ(SlotOf(3).meshes.count, 1);
    EXPECT_EQ(SlotOf(3).meshes.items[0].frames.count, 2);
    EXPECT_EQ(SlotOf(3).meshes.items[0].sceneTextureA, 1);
    EXPECT_EQ(SlotOf(3).textureIds.count, 1);
}

// Both counts go through one cut; the objects' shows it (every entry up to the
// cut is looked for, so one section keeps the test short).
TEST_F(ObjectLoading, CountsAreCutTo4096) {
    Write("many.ddw", ";DDW\n[objects]\ncount=1e9\n");
    ASSERT_EQ(Load("many.ddw", 1), 1);
    EXPECT_EQ(SlotOf(1).meshes.count, kMaxSceneEntries);
    EXPECT_NE(log_.find("many.ddw: objects count 1000000000 cut to 4096\n"), std::string::npos);
}

// A scene's objects share one budget of 2^22 items, each frame counting 16
// besides its own.  Past it the scene is refused with a line naming it and the
// slot is left empty, its earlier contents and the scene's textures gone.
TEST_F(ObjectLoading, TheObjectsOfASceneShareOneBudget) {
    // 2^20 - 16 items in one frame cost 2^20: four of them fill the budget.
    Write("big.ddd", AssembleDdd(objfiletest::ControlItemsOnly(1, (1u << 20) - 16)));
    Write("one.ddd", AssembleDdd(objfiletest::ControlItemsOnly(1, 1)));
    // 2^16 frames of nothing cost 2^20 by their frames alone.
    Write("frames.txt", "DDDA 1 0 0 65536");
    WritePicture("p.bmp");
    const std::string four = "1=big.ddd\n2=big.ddd\n3=big.ddd\n4=big.ddd\n";
    const struct {
        const char* what;
        std::string objects;
        int result;
    } cases[] = {
        {"four objects that fill the budget", "count=4\n" + four, 1},
        {"one item more", "count=5\n" + four + "5=one.ddd\n", 0},
        {"frames of nothing", "count=5\n1=frames.txt\n2=frames.txt\n3=frames.txt\n4=frames.txt\n5=frames.txt\n", 0},
        // Reading the sixth would log its name as refused.
        {"the objects past the budget are not read", "count=6\n" + four + "5=one.ddd\n6=/x.ddd\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("s.ddw", ";DDW\n[textures]\ncount=1\n1=p.bmp\n[objects]\n" + c.objects);
        WriteQuad("quad.ddd");
        ASSERT_EQ(Load("quad.ddd", 2), 1);
        EXPECT_EQ(Load("s.ddw", 2), c.result);
        const ObjectSlot& s = SlotOf(2);
        EXPECT_EQ(s.loaded, c.result);
        EXPECT_EQ(s.scene, c.result);
        EXPECT_EQ(s.textureIds.count, c.result);
        // (The picture's surface may log before.)
        if (c.result) {
            ASSERT_EQ(s.meshes.count, 4);
            EXPECT_EQ(s.meshes.items[3].frames.items[0].packed.count, (1 << 20) - 16);
            EXPECT_EQ(log_.find("scene not loaded"), std::string::npos) << log_;
        } else {
            EXPECT_EQ(s.meshes.count, 0);
            EXPECT_TRUE(log_.ends_with("s.ddw: objects past 4194304 items, scene not loaded\n")) << log_;
        }
    }
}

// The bytes this process has read so far (the kernel's count), or -1 where
// the kernel keeps none.
long long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A scene that names one file many times, under several spellings, reads it
// once: the bytes read (counted by the kernel) stay those of a scene that
// names it once, a refused file is refused once, and every name of a file
// that loads gets the same mesh.
TEST_F(ObjectLoading, ASceneReadsEachFileItNamesOnce) {
    if (BytesReadSoFar() < 0) GTEST_SKIP() << "the kernel counts no bytes read here";
    // A megabyte of faces, then more frames than an object may have: refused
    // after the whole file is read.
    std::string refused = "DDDA 1 0 131072\n";
    for (int i = 0; i < 131072; ++i) refused += "0 0 0 0\n";
    Write("refused.txt", refused + "300000\n");
    // A triangle after a megabyte of comment: loads.
    Write("long.txt", "# " + std::string(1 << 20, 'x') + "\n" + kRedTriangleText);
    ::mkdir("sub", 0755);
    ASSERT_EQ(::link("refused.txt", "refused-link.txt"), 0);
    ASSERT_EQ(::link("long.txt", "long-link.txt"), 0);
    const std::string tmp = dir_.UseAsTmpdir();
    Write("media.pak", testsupport::PackArchive({{"packed.txt", testsupport::StoreMember(BytesOf(refused + "300000\n")),
                                                  {}, {}}}));
    MediaArchive record;
    record.archivePath.AssignText("media.pak");

    const struct {
        const char* what;
        std::vector<std::string> spellings;
        bool loads;
    } cases[] = {
        {"refused", {"refused.txt", "./refused.txt", "sub/../refused.txt", "refused-link.txt"}, false},
        {"loads", {"long.txt", "./long.txt", "sub/../long.txt", "long-link.txt"}, true},
        // Not on disk: each name is the archive's member, unpacked once.
        {"refused in the archive", {"packed.txt", "sub/packed.txt", "PACKED.TXT"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataArchive = &record;
        // The bytes and the log of a load of the scene naming the file n times.
        auto loadScene = [&](int n, std::string& log) {
            std::string scene = ";DDW\n[objects]\ncount=" + std::to_string(n) + "\n";
            for (int i = 1; i <= n; ++i) scene += std::to_string(i) + "=" + c.spellings[i % c.spellings.size()] + "\n";
            Write("s.ddw", scene);
            long long read = 0;
            log = CaptureStdout([&] {
                const long long before = BytesReadSoFar();
                EXPECT_EQ(g3D->LoadObject("s.ddw", 3), 1);
                read = BytesReadSoFar() - before;
            });
            return read;
        };
        std::string onceLog, log;
        const long long once = loadScene(1, onceLog);
        ASSERT_GT(once, 1 << 20);
        const long long many = loadScene(64, log);
        EXPECT_LT(many, 2 * once) << "the bytes of one read, not of 64";

        const ObjectSlot& s = SlotOf(3);
        ASSERT_EQ(s.meshes.count, 64);
        for (int i = 0; i < 64; ++i) {
            const MeshObjectX& m = s.meshes.items[i];
            ASSERT_EQ(m.frames.count, c.loads ? 1 : 0) << i;
            if (c.loads) {
                EXPECT_EQ(m.frames.items[0].packed.count, s.meshes.items[0].frames.items[0].packed.count) << i;
            }
        }
        if (c.loads) {
            EXPECT_EQ(CountFaces3D(3), 64);
            EXPECT_TRUE(DrawsPixels(3, 0));
        }
        auto count = [](const std::string& text, const std::string& what) {
            int n = 0;
            for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(log, "# read error\n"), c.loads ? 0 : 1) << log;
        DataArchive = nullptr;
        record.Reset();
        record.archivePath.AssignText("media.pak");
    }
}

TEST(SceneNames, StayInsideWhatTheSceneMayReach) {
    const struct {
        const char* folder;
        const char* name;
        bool allowed;
    } cases[] = {
        {"", "a.ddd", true},
        {"", "sub/a.ddd", true},
        {"", "sub/../a.ddd", true},
        {"", "../a.ddd", false},
        {"", "sub/../../a.ddd", false},
        {"", "./././a.ddd", true},
        {"", "/etc/passwd", false},
        {"", "\\\\server\\share", false},
        {"", "C:\\games\\a.ddd", false},
        {"", "..\\a.ddd", false},
        {"levels/", "../a.ddd", true},
        {"levels/", "../../a.ddd", false},
        {"levels\\deep\\", "..\\..\\a.ddd", true},
        {"a/../levels/", "../a.ddd", true},
        {"../levels/", "a.ddd", true},
        {"../levels/", "../a.ddd", false},
        {"/tmp/media-x/", "a.ddd", true},
        {"/tmp/media-x/", "../a.ddd", false},
        {"/tmp/media-x/", "sub/../a.ddd", true},
        {"", "", true},
        {"", "...", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        std::string composed = "unchanged";
        EXPECT_EQ(SceneFileName(c.folder, c.name, composed), c.allowed);
        EXPECT_EQ(composed, c.allowed ? std::string(c.folder) + c.name : "unchanged");
    }
    EXPECT_EQ(SceneFolderOf("levels/one.ddw"), "levels/");
    EXPECT_EQ(SceneFolderOf("a\\b/c\\one.ddw"), "a\\b/c\\");
    EXPECT_EQ(SceneFolderOf("one.ddw"), "");
}

TEST_F(ObjectLoading, ASceneNeverReadsOutsideWhatItMayReach) {
    ::mkdir("work", 0755);
    ::mkdir("work/levels", 0755);
    ASSERT_EQ(::chdir("work"), 0);
    WriteQuad("../outside.ddd");
    WriteQuad("inside.ddd");
    const std::string absolute = dir_ / "outside.ddd";
    Write("levels/s.ddw", ";DDW\n[objects]\ncount=4\n1=../inside.ddd\n2=../../outside.ddd\n3=" + absolute +
                              "\n4=../levels/../../outside.ddd\n");
    ASSERT_EQ(Load("levels/s.ddw", 1), 1);
    const GrowArray<MeshObjectX>& m = SlotOf(1).meshes;
    ASSERT_EQ(m.count, 4);
    EXPECT_EQ(m.items[0].frames.count, 2);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(m.items[i].frames.count, 0) << i;
    EXPECT_NE(log_.find("scene file name refused: ../../outside.ddd\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("scene file name refused: " + absolute + "\n"), std::string::npos) << log_;
    ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
}

// The scene, its objects and its pictures exist only as members of the packed
// archive: each is extracted in turn, and the scene is read before the first
// of its files replaces it.
TEST_F(ObjectLoading, ASceneInsideThePackedArchive) {
    const std::string tmp = dir_.UseAsTmpdir();
    WriteQuad("quad.bin");
    WritePicture("pic.bin");
    WritePng("png.bin");
    auto member = [](const std::string& name, const Bytes& data) {
        return testsupport::PackedMember{name, testsupport::StoreMember(data), {}, {}};
    };
    Write("media.pak",
          testsupport::PackArchive({
              member("level.ddw", BytesOf(";DDW\n[textures]\ncount=2\n1=pic.bmp\n2=art/pic.png\n"
                                          "[objects]\ncount=3\n1=quad.ddd\n2=red.txt\n3=gone.ddd\n2ta=2\n")),
              member("quad.ddd", testsupport::ReadFileBytes("quad.bin")),
              member("red.txt", BytesOf(kRedTriangleText)),
              member("pic.bmp", testsupport::ReadFileBytes("pic.bin")),
              member("pic.png", testsupport::ReadFileBytes("png.bin")),
          }));
    MediaArchive record;
    record.archivePath.AssignText("media.pak");
    DataArchive = &record;

    std::string resolved;
    ASSERT_EQ(Load("level.ddw", 11, &resolved), 1);
    EXPECT_NE(resolved, "level.ddw") << "the variable holds the extracted file";
    EXPECT_EQ(resolved.rfind(tmp, 0), 0u) << resolved;
    const ObjectSlot& s = SlotOf(11);
    EXPECT_EQ(s.scene, 1);
    EXPECT_EQ(s.textureIds.count, 2);
    ASSERT_EQ(s.meshes.count, 3);
    EXPECT_EQ(s.meshes.items[0].frames.count, 2);
    EXPECT_EQ(s.meshes.items[1].frames.count, 1);
    EXPECT_EQ(s.meshes.items[1].sceneTextureA, 1);
    EXPECT_EQ(s.meshes.items[2].frames.count, 0);
    EXPECT_EQ(CountFaces3D(11), 3);
    // Names are looked for beside the extracted scene first, then in the
    // archive by their last component; only the missing object is not found.
    const std::size_t missing = log_.find("can't open(3): ");
    ASSERT_NE(missing, std::string::npos) << log_;
    EXPECT_EQ(log_.find('\n', missing), log_.find("/gone.ddd\n", missing) + 9) << log_;
    EXPECT_EQ(log_.find("can't open", missing + 1), std::string::npos) << log_;
    // At most the last file extracted is left, in the record's private folder.
    const std::vector<std::string> folders = testsupport::FolderEntries(tmp);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_LE(testsupport::FolderEntries(tmp + "/" + folders[0]).size(), 1u);
    DataArchive = nullptr;
    record.Reset();
}

// Hand-made hostile scenes and a seeded mutation loop over a valid scene, in a
// child: every load answers 0 or 1, a scene stays within its counts and
// nothing leaks.
TEST_F(ObjectLoading, HostileScenesLoadWithinBounds) {
    ::mkdir("levels", 0755);
    WriteQuad("levels/a.ddd");
    Write("levels/b.txt", kRedTriangleText);
    WritePicture("levels/p.bmp");
    const std::string valid =
        ";DDW\n[textures]\ncount=2\n1=p.bmp\n2=b.txt\n[objects]\ncount=3\n1=a.ddd\n2=b.txt\n3=p.bmp\n1ta=2\n2tb=1\n";
    const std::vector<std::string> corpus = {
        valid,
        ";DDW",
        ";DDW\n[objects]\ncount=-2147483648\n",
        ";DDW\n[objects]\ncount=3\n1=\n2=/\n3=levels\n",
        ";DDW\n[objects]\ncount=3\n1=..\n2=../../../../../../etc/passwd\n3=a.ddd/../../a.ddd\n",
        ";DDW\n[objects]\ncount=2\n1=s.ddw\n2=../levels/s.ddw\n",
        ";DDW\n[textures]\ncount=2\n1=a.ddd\n2=s.ddw\n",
        std::string(";DDW\n[objects]\ncount=1\n1=a.d\0dd\n", 28),
        ";DDW\n[objects]\ncount=1\n1=" + std::string(5000, 'x') + "\n",
        ";DDW\n[objects]\ncount=1\n1ta=99999999999\n1tb=-99999999999\n1=a.ddd\n",
        ";DDW\n[" + std::string(3000, '[') + "\n" + std::string(3000, '=') + "\n",
        ";DDW\n[objects]\n" + std::string(20000, '\n') + "count=1\n1=a.ddd\n",
    };
    objfiletest::ExpectBoundedRun([&] {
        std::string findings;
        auto check = [&](const std::string& scene, const std::string& what) {
            testsupport::WriteFileBytes("levels/s.ddw", BytesOf(scene));
            const int r = g3D->LoadObject("levels/s.ddw", 1);
            const ObjectSlot& s = *g3D->Slot(1);
            if (r != 0 && r != 1) findings += what + " result; ";
            if (s.meshes.count > kMaxSceneEntries || s.textureIds.count > kMaxSceneEntries)
                findings += what + " counts; ";
            if (r == 1) DrawObjectFrame3D(1, 0);
        };
        for (std::size_t i = 0; i < corpus.size(); ++i) check(corpus[i], "case " + std::to_string(i));
        std::mt19937 rng(77);
        for (int i = 0; i < 40; ++i) {
            const Bytes b = objfiletest::Mutate(BytesOf(valid), rng);
            check(std::string(b.begin(), b.end()), "mutation " + std::to_string(i));
        }
        return findings;
    });
}

// Files of a few bytes that ask for gigabytes, and scenes past their budget,
// loaded in a child whose address space is limited to 256 MiB: each is
// refused as the file's or the scene's bounds say, or loaded as it says.  (The
// scene's object is a strip of 2^20 items, whose triangles alone would take
// 280 MB: the scene is refused before any object is made ready to draw.)
TEST_F(ObjectLoading, SmallFilesThatAskForMuchLoadWithinAQuarterGigabyte) {
    Write("big.ddd", AssembleDdd(objfiletest::StripOnly(1u << 20)));
    Write("frames.txt", "DDDA 1 0 0 65536");
    const struct {
        const char* name;
        std::string text;
        int result;
        const char* log;
    } cases[] = {
        // The corners' sum wrapped below the limit: 16 GiB asked for.
        {"corners.txt", "DDDA 1 0 1 0 0 0 2147483647", 0, "# read error\ncorners.txt\n"},
        // 2^20 frames, each of which took blocks of 512 items.
        {"empty.txt", "DDDA 1 0 0 1048576", 0, "# read error\nempty.txt\n"},
        // 2^17 frames of one control item: a correct object.
        {"one.txt", "DDDA 1 0 1 0 0 0 0 131072", 1, ""},
        // Faces past the end of the file count as the faces read do.
        {"faces.txt", "DDDA 1 0 1048576 255 0 0 1 0 0", 0, "# read error\nfaces.txt\n"},
        {"big.ddw", ";DDW\n[objects]\ncount=4096\n" + [] {
             std::string keys;
             for (int i = 1; i <= 4096; ++i) keys += std::to_string(i) + "=big.ddd\n";
             return keys;
         }(), 0, "big.ddw: objects past 4194304 items, scene not loaded\n"},
        {"frames.ddw", ";DDW\n[objects]\ncount=5\n1=frames.txt\n2=frames.txt\n3=frames.txt\n4=frames.txt\n5=frames.txt\n", 0,
         "frames.ddw: objects past 4194304 items, scene not loaded\n"},
    };
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's shadow memory takes terabytes of address space.
    const rlim_t limit = 0;
#else
    const rlim_t limit = rlim_t{256} << 20;
#endif
    objfiletest::ExpectBoundedRun(
        [&] {
            std::string findings;
            for (const auto& c : cases) {
                Write(c.name, c.text);
                const int result = Load(c.name, 1);
                const ObjectSlot& s = SlotOf(1);
                const std::string what = std::string(c.name) + ": ";
                if (result != c.result || s.loaded != c.result) findings += what + "result " + std::to_string(result) + "; ";
                if (log_ != c.log) findings += what + "log " + log_ + "; ";
                if (result == 0 && s.meshes.count > 0 && s.meshes.items[0].frames.count > 0) findings += what + "kept; ";
                if (result == 1 && c.result == 1) {
                    const MeshObjectX& m = s.meshes.items[0];
                    bool oneItemEach = m.frames.count == 131072;
                    for (std::int32_t f = 0; f < m.frames.count; ++f) oneItemEach &= m.frames.items[f].packed.count == 1;
                    if (!oneItemEach) findings += what + "frames; ";
                    DrawObjectFrame3D(1, 131071);
                }
            }
            return findings;
        },
        limit);
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "checked without the 256 MiB address-space limit, which the sanitizer cannot run under";
#endif
}

}  // namespace
