/*
 * Builds a fixed scene of sprites and texts by creating objects from data files and then
 * overriding their fields in code. Initialize makes the camera first, and each later block skips
 * what it cannot find, be it the object or a component. Create records a handle for each object,
 * and Free destroys just those, so an object made without Create would not be cleaned up here.
 */
#include "flow/TestScreen.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "rendering/Animation2D.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {

namespace {

void Place(GameObject* object, float x, float y, float z) {
    if (Transform* transform = object->GetComponent<Transform>())
        transform->position_ = Vector3(x, y, z);
}

}  // namespace

// Returns null, and records nothing, when the factory yields no object. The factory is used
// unchecked, so a caller has to make sure first that it exists, as Initialize does.
GameObject* TestScreen::Create(const char* file) {
    Handle<GameObject> handle = Factory::Instance()->CreateObject(file);
    GameObject* object = handle.Get();
    if (object != nullptr) objects_.push_back(handle);
    return object;
}

void TestScreen::Initialize() {
    if (!Factory::Exists()) return;
    Create("Objects/MainCamera.kvd");
    LoadAssets();

    // World sprites: the sheet whole, then mirrored.
    struct Placed {
        float x, y;
        bool mirrored;
    };
    for (const Placed& placed : {Placed{-260, 130, false}, Placed{-120, 130, true}}) {
        GameObject* object = Create("Objects/TestSprite.kvd");
        if (object == nullptr) continue;
        Place(object, placed.x, placed.y, 0);
        if (Sprite* sprite = object->GetComponent<Sprite>()) {
            sprite->textureName_ = "sheet";
            // World placement has to be set: the corner sprite below comes from the same file and
            // leaves this flag as loaded.
            sprite->screenSpace_ = false;
            sprite->size_ = Vector2(120, 120);
            // The first pair of numbers runs from 1 down to 0 while the second runs up, which
            // flips the picture along one axis.
            if (placed.mirrored) sprite->textureRect_ = Vector4(1, 0, 0, 1);
        }
    }
    // A sheet animation: the blue row, looping.
    if (GameObject* object = Create("Objects/SheetSprite.kvd")) {
        Place(object, 60, 130, 0);
        if (Animation2D* animation = object->GetComponent<Animation2D>()) {
            animation->SelectRow(2);
            // A quarter of a second for each frame shows four frames a second.
            animation->SetFrameDuration(0.25f);
            animation->SetLooping(true);
        }
        if (Sprite* sprite = object->GetComponent<Sprite>()) sprite->size_ = Vector2(120, 120);
    }
    if (GameObject* object = Create("Objects/SpaceDust.kvd")) {
        Place(object, 240, 120, -5);
        if (Sprite* sprite = object->GetComponent<Sprite>()) sprite->size_ = Vector2(160, 160);
    }
    // A screen sprite: one cell of the sheet in the lower right corner.
    if (GameObject* object = Create("Objects/TestSprite.kvd")) {
        Place(object, 0.75f, -0.7f, 0);
        if (Sprite* sprite = object->GetComponent<Sprite>()) {
            sprite->textureName_ = "sheet";
            sprite->size_ = Vector2(0.3f, 0.4f);
            // Each pair spans 0.75 to 1, a quarter of the sheet in both directions, so the cell is
            // a sixteenth of its area.
            sprite->textureRect_ = Vector4(0.75f, 1.0f, 0.75f, 1.0f);
        }
    }

    // Coloured text in the world and on the screen.
    if (GameObject* object = Create("Objects/TestText.kvd")) {
        Place(object, 0, -40, 0);
        if (Text* text = object->GetComponent<Text>()) {
            text->worldSpace_ = true;
            text->size_ = 22.0f;
            text->color_ = Vector4(1, 1, 1, 1);
            // Four numbers between bars set the colour of the text after them, up to the next such
            // group.
            text->SetText(
                "|1,0.35,0.3,1|Sprites, |0.4,1,0.4,1|sheets |1,1,1,1|and |0.4,0.7,1,1|text");
        }
    }
    if (GameObject* object = Create("Objects/TestText.kvd")) {
        Place(object, 0, -0.55f, 0);
        if (Text* text = object->GetComponent<Text>()) {
            text->size_ = 14.0f;
            text->color_ = Vector4(1, 0.95f, 0.8f, 1);
            text->SetText(
                "Vantorin test screen\n|1,0.8,0.2,1|yellow |0.6,0.8,1,1|blue |1,1,1,0.5|faded");
        }
    }
}

void TestScreen::Free() {
    // A handle whose object is already gone gives null and is skipped.
    for (const Handle<GameObject>& handle : objects_)
        if (GameObject* object = handle.Get()) object->Destroy();
    objects_.clear();
}

}  // namespace Vantorin
