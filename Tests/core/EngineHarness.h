#pragma once

#include <filesystem>
#include <new>
#include <system_error>

#include "TestPaths.h"
#include "core/ComponentCreator.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/TempFolder.h"

namespace Vantorin {

// The working folder of a harness while it lives.
enum class HarnessFolder {
    // Its fresh temporary folder, which the test writes its data files into.
    Temporary,
    // The source folder: the shipped data files, shaders and assets.
    Source,
    // The caller's (the source folder under ctest); the temporary folder is
    // made but not entered, for a home folder or files written by path.
    AsIs,
};

// What every fixture of game objects builds on: the working folder, the
// data-file cache and the factory, made first and gone last. A fixture adds
// the systems of its layers as members of its own, in the program's order
// (made after these, gone before them), registers the creators of the
// systems it leaves out (AddCreators), and destroys every object first in
// its own destructor, before the systems those objects' components know.
class EngineHarness {
public:
    explicit EngineHarness(HarnessFolder where = HarnessFolder::Temporary)
        : previous_(std::filesystem::current_path()), folder_(where == HarnessFolder::Temporary) {
        if (where == HarnessFolder::Source) std::filesystem::current_path(TestPaths::kSourceFolder);
    }
    ~EngineHarness() {
        factory_.DestroyAll();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // The creators of the components a system left out would register
    // (Graphics its drawables, Sound its Audio).
    template <class... Components>
    void AddCreators() {
        (factory_.AddCreator<Components>(), ...);
    }

    // Ends the factory (its objects and every creator) and makes a bare one
    // in its place, for a test that registers creators from nothing while
    // the systems that registered theirs live on.
    void RenewFactory() {
        factory_.~Factory();
        new (&factory_) Factory();
    }

    std::filesystem::path previous_;
    TempFolder folder_;
    DataManager cache_;
    Factory factory_;
};

}  // namespace Vantorin
