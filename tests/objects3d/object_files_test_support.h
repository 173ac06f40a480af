// What the tests of the object files share: the assembled files of
// object_file_bytes.h, a fixture that works in a fresh folder with a fresh 3D
// context, and a run of hostile input in a child process whose end and peak
// memory are checked.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "objects3d/ddd_file.h"
#include "tests/objects3d/objects3d_test_support.h"
#include "tests/objects3d/object_file_bytes.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"
#include "tests/support/stdout_capture.h"
#include "tests/support/temp_dir.h"

namespace objfiletest {

// A test in a fresh folder (the working directory) with a fresh 3D context.
class ObjectFileTest : public objects3dtest::Context3DTest {
protected:
    void Write(const std::string& name, const Bytes& bytes) { testsupport::WriteFileBytes(name, bytes); }
    void Write(const std::string& name, const std::string& text) {
        testsupport::WriteFileBytes(name, testsupport::BytesOf(text));
    }
    // ReadDddFile into mesh_, with what it logged.
    int Read(const std::string& name, std::string* log = nullptr, bool keepBuildVertices = false) {
        int result = -1;
        const std::string out = testsupport::CaptureStdout([&] { result = ReadDddFile(mesh_, name.c_str(), keepBuildVertices); });
        if (log) *log = out;
        return result;
    }

    testsupport::TempDir dir_;
    MeshObjectX mesh_;
};


// Writes the bytes as the named file, reads it into the mesh and says what is
// wrong with the outcome ("" when nothing): a result other than 0 or 1, more
// items than a mesh may hold, a colour index past the table, a mesh left
// filled after a refusal.  A mesh that was read gets its render data and
// bounds, which decode every item.
inline std::string ReadHostileFile(MeshObjectX& mesh, const char* name, const Bytes& bytes, const std::string& what,
                                   bool keepBuildVertices) {
    testsupport::WriteFileBytes(name, bytes);
    const int r = ReadDddFile(mesh, name, keepBuildVertices);
    std::string findings;
    std::int64_t items = 0;
    bool indicesInTable = true;
    for (int f = 0; f < mesh.frames.count; ++f) {
        const MeshGroup& g = mesh.frames.items[f];
        items += g.packed.count;
        for (int i = 0; i < g.packed.count; ++i) indicesInTable &= g.packed.items[i].colourIndex < mesh.colourTable.count;
    }
    if (r != 0 && r != 1) findings += what + " result; ";
    if (items > kMaxMeshItems) findings += what + " items; ";
    if (!indicesInTable) findings += what + " colour index; ";
    if (r == 0 && (mesh.frames.count != 0 || mesh.colourTable.count != 0)) findings += what + " not empty; ";
    if (r == 1) {
        mesh.BuildRenderData();
        mesh.ComputeBounds();
    }
    return findings;
}

// Runs body in a child process under two watchdogs, its address space limited
// to addressSpaceLimit bytes when that is not 0 (an allocation past it fails as
// memory running out would).  The watchdog for runaway work counts a minute of
// the child's own processor time, which a loaded machine does not shorten (the
// sanitizer build's longest run takes about 20 s); a second one ends a child
// that waits rather than works after four minutes of the clock.  body returns
// what it found wrong ("" when nothing).  Expected: a normal end (a leak makes
// the sanitizer build's child end with an error), nothing found, and a peak
// resident memory below 1 GiB.
inline void ExpectBoundedRun(const std::function<std::string()>& body, rlim_t addressSpaceLimit = 0) {
    const testsupport::ChildResult r = testsupport::RunInChild([&] {
        std::string findings;
        // SIGXCPU, then SIGKILL; never above a limit the machine already sets.
        rlimit processorSeconds{};
        ::getrlimit(RLIMIT_CPU, &processorSeconds);
        processorSeconds.rlim_max = std::min<rlim_t>(processorSeconds.rlim_max, 65);
        processorSeconds.rlim_cur = std::min<rlim_t>(processorSeconds.rlim_max, 60);
        if (::setrlimit(RLIMIT_CPU, &processorSeconds) != 0) findings = "no processor-time limit; ";
        ::alarm(240);
        const rlimit limit{addressSpaceLimit, addressSpaceLimit};
        if (addressSpaceLimit != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) findings += "no address-space limit; ";
        findings += body();
        for (char& c : findings)
            if (c == '\n') c = ' ';
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("\n@findings %s\n@maxrss %ld\n", findings.c_str(), usage.ru_maxrss);
        std::fflush(stdout);
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal << " (" << ::strsignal(r.signal) << ")";
    EXPECT_EQ(r.exitCode, 0);
    const std::size_t found = r.out.rfind("\n@findings ");
    const std::size_t peak = r.out.rfind("\n@maxrss ");
    ASSERT_NE(found, std::string::npos);
    ASSERT_NE(peak, std::string::npos);
    EXPECT_EQ(r.out.substr(found + 11, peak - found - 11), "");
    EXPECT_LT(std::stol(r.out.substr(peak + 9)), 1024L * 1024L) << "kilobytes at the peak";
}

}  // namespace objfiletest
