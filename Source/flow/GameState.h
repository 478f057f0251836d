#pragma once

#include <string>

namespace Vantorin {

// Base of the game's top-level states (introduction, menus, the level, the
// editor), which game logic keeps on its stack. The name also names the
// state's level folder.
class GameState {
public:
    explicit GameState(const std::string& name) : name_(name) {}
    virtual ~GameState() = default;

    // Pushed: read the state's resources.
    virtual void Load() = 0;
    // After Load, or after Free when the state is changed to itself: create
    // the state's objects.
    virtual void Initialize() = 0;
    // Once a frame while on top of the stack.
    virtual void Update() = 0;
    // Leaving the top (popped or changed), or before initializing again:
    // destroy the state's objects.
    virtual void Free() = 0;
    // After Free when popped or replaced: release what Load read.
    virtual void Unload() = 0;

    const std::string& GetName() const { return name_; }
    // "Levels/" + the name.
    std::string GetLevelFolder() const;
    // "Levels/" + the name + "/GameObjects.kvd".
    std::string GetLevelFile() const;
    // Whether the path has the form of a state's level file: "Levels/", one
    // plain folder name (no separator, not "." or ".."), "/GameObjects.kvd".
    static bool IsLevelFile(const std::string& path);

protected:
    std::string name_;
};

}  // namespace Vantorin
