/*
 * Checks camera movement, zoom limits, matrices, culling planes, mouse look, the mouse ray and
 * data files against numbers worked out by hand. The fixture owns the window, graphics system,
 * cache and factory through its harness base. Tests either build a camera directly or load one
 * from files in a temporary folder. A camera's own update moves it, a matrix update then derives
 * view, projection and planes, and the graphics update copies those from the active camera for
 * culling and the mouse ray. Position changes therefore have to come before the graphics update,
 * and that before the input update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AssertRecorder.h"
#include "GraphicsHarness.h"
#include "TestPaths.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Settings.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "core/WindowMessages.h"
#include "input/Input.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {
namespace {

// The aspect of 80 / 40 = 2 gives x and y different scales, so a test notices when the two are
// swapped.
constexpr float kViewWidth = 80.0f, kViewHeight = 40.0f;

// Reads in binary mode so that line endings survive and files can be compared byte for byte. A
// file that cannot be opened comes back as an empty string, without an error.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Settings for a windowed 80 x 40 back buffer (aspect 2) in a folder of
// their own, the data-file cache, the factory (with transforms), the window
// and the graphics system, which registers the camera creator.
class CameraTest : public ::testing::Test, protected GraphicsHarness {
protected:
    CameraTest() : GraphicsHarness(int(kViewWidth), int(kViewHeight)) {}
    // Runs before the harness base is torn down, so cameras can still take themselves out of the
    // graphics system while it exists. The objects go before the input for the same reason:
    // nothing that might read the mouse outlives it.
    ~CameraTest() override {
        DeleteObjects();
        input_.reset();
    }

    // A camera on an object of its own with the eye at `position`, made and
    // initialized as the factory would, without a data file.
    Camera* MakeCamera(const Vector3& position = Vector3(0.0f, 0.0f, -600.0f),
                       const Quaternion& rotation = Quaternion()) {
        GameObject* object = MakeObject(position, rotation);
        Camera* camera = new Camera;
        object->AddComponent(camera);
        // Initialized after the camera has been added, so that the camera is initialized along
        // with its object: it registers with graphics and takes its axes from the transform here.
        object->Initialize();
        return camera;
    }
    // The camera belongs to its object, so the object is what gets deleted. The pointer passed in
    // is dangling afterwards.
    void DeleteCameraObject(Camera* camera) { DeleteObject(camera->GetOwner()); }
    // Returns a reference into the transform, so tests can both read the position and place the
    // camera by assigning to it.
    static Vector3& Position(Camera* camera) { return camera->GetTransform()->position_; }

    // Data-file fixtures go into a fresh working folder, entered only now:
    // the graphics system found its shaders in the source folder.
    TempFolder& DataFolder() {
        if (!dataFolder_) dataFolder_ = std::make_unique<TempFolder>(true);
        return *dataFolder_;
    }
    // Gives null both when the factory makes no object and when the object has no camera, which is
    // why callers assert on the result before using it.
    Camera* LoadCamera(const std::string& object) {
        GameObject* made = factory_.CreateObject(object).Get();
        return made != nullptr ? made->GetComponent<Camera>() : nullptr;
    }

    // Stays empty until a test needs the mouse, so most movement tests run without any input
    // system.
    std::unique_ptr<Input> input_;
    std::unique_ptr<TempFolder> dataFolder_;
};

// Compares each component on its own with an absolute tolerance, so a failure shows which axis is
// off, and the text in `what` tells which check it was.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, GlidesAtItsSpeedAndLandsOnTheTarget) {
    Camera* camera = MakeCamera();
    const float dt = Core::GetDefaultFrameTime();
    // The x speed is 50 units a second, so one update covers 50 * dt of the 100 units. Automatic
    // zoom is off, and the target's z plays no part in the checks.
    camera->target_ = Vector3(100.0f, 0.0f, 1000.0f);
    camera->Update();
    EXPECT_NEAR(Position(camera).x, 50.0f * dt, 1e-5f);
    EXPECT_FLOAT_EQ(Position(camera).y, 0.0f);

    // Within one step it arrives exactly.
    Position(camera).x = 99.5f;
    // Both axes are now closer than one step (0.5 and 0.3 units left), so the camera must snap to
    // the target instead of swinging past it. The exact comparisons below depend on that snap.
    Position(camera).y = 0.3f;
    camera->Update();
    EXPECT_EQ(Position(camera).x, 100.0f);
    EXPECT_EQ(Position(camera).y, 0.0f);
}

TEST_F(CameraTest, ZoomsUnderForceWithResistanceAndClamps) {
    Camera* camera = MakeCamera();
    const float dt = Core::GetDefaultFrameTime();
    // The target's z of 1000 must have no effect here: without automatic zoom the depth follows
    // from the velocity alone.
    camera->target_ = Vector3(0.0f, 0.0f, 1000.0f);
    camera->zoomForce_ = 60.0f;
    camera->Update();
    EXPECT_NEAR(camera->zoomVelocity_, 60.0f * dt, 1e-6f);
    // The force first becomes velocity (60 * dt), and that new velocity already moves the camera
    // in the same update, which gives dt * 60 * dt.
    EXPECT_NEAR(Position(camera).z, -600.0f + dt * 60.0f * dt, 1e-4f);
    // The update uses the force up, so a push lasts for one update and has to be set again to go
    // on.
    EXPECT_EQ(camera->zoomForce_, 0.0f);
    const float before = camera->zoomVelocity_;
    camera->Update();
    // With no force left, only the resistance of 3 per second acts and takes the fraction 3 * dt
    // off the velocity. The first update showed none of it because the velocity started at zero.
    EXPECT_NEAR(camera->zoomVelocity_, before * (1.0f - 3.0f * dt), 1e-6f);

    // Beyond a limit: held there, the velocity gone.
    camera->zoomVelocity_ = -100000.0f;
    camera->Update();
    EXPECT_EQ(Position(camera).z, -800.0f);
    EXPECT_EQ(camera->zoomVelocity_, 0.0f);
    // Now towards the near limit. The limits are kept as positive distances, so a depth range of
    // 500 to 800 means z between -800 and -500.
    camera->zoomVelocity_ = 100000.0f;
    camera->Update();
    EXPECT_EQ(Position(camera).z, -500.0f);
    EXPECT_EQ(camera->zoomVelocity_, 0.0f);
}

TEST_F(CameraTest, AutomaticZoomLimitsOnlyRisesAndStopsAtTheLimits) {
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -800.0f));
    camera->target_ = Vector3(0.0f, 0.0f, -500.0f);
    // The automatic zoom's speed is in units per update, not per second: a rise from -600 advances
    // to -590 in one update, with no frame time in it.
    camera->maxZSpeed_ = 10.0f;
    camera->autoZoom_ = true;
    int updates = 0;
    // The camera switches `autoZoom_` off itself on arrival. The bound of 100 ends the loop if it
    // never does, and the count below then fails.
    while (camera->autoZoom_ && updates < 100) {
        camera->Update();
        ++updates;
    }
    // From -800 to -500 is 300 units at 10 an update, so 30 updates. The flag must drop in the
    // same update that arrives, or the count would be 31.
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(Position(camera).z, -500.0f);

    struct Case {
        float start, target, expected;
    };
    // Moving away from the scene (a smaller z) ignores the speed, while moving closer is limited
    // by it. From -600 the target -700 is reached at once, -900 stops at the limit of -800, and
    // -400 gets one step of 10, to -590.
    const Case cases[] = {{-600.0f, -700.0f, -700.0f},   // lower: at once
                          {-600.0f, -900.0f, -800.0f},   // below the limit
                          {-600.0f, -400.0f, -590.0f}};  // a rise: one step
    for (const Case& c : cases) {
        Position(camera).z = c.start;
        camera->target_.z = c.target;
        camera->autoZoom_ = true;
        camera->Update();
        EXPECT_FLOAT_EQ(Position(camera).z, c.expected) << c.target;
        // Only the limited rise is unfinished after one update, so only there does the automatic
        // zoom stay on. Comparing floats exactly works because the value is the very literal from
        // the table.
        EXPECT_EQ(camera->autoZoom_, c.expected == -590.0f) << c.target;
    }

    // The developer speed lasts one update.
    camera->cameraSpeed_ = 100.0f;
    camera->Update();
    EXPECT_EQ(camera->cameraSpeed_, 30.0f);
}

TEST_F(CameraTest, FrustumPlanesOfAKnownViewAndTheViewTest) {
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -1000.0f));
    // Derives the view, the projection and the six planes from the transform. The planes are in
    // world space, as the eye's z shows up in their distances.
    camera->UpdateMatrices();

    // Field of view 20 degrees, aspect 2, near 1 and far 10000, looking along
    // +z from z = -1000.
    const float ty = std::tan(10.0f * 0.0174533f), tx = 2.0f * ty;
    const float lx = std::sqrt(1.0f + tx * tx), ly = std::sqrt(1.0f + ty * ty);
    // Each plane is normalized and its normal points inwards, so a*x + b*y + c*z + d is the
    // distance to it, positive inside. The near plane lies at z = -1000 + 1 = -999, hence d = 999,
    // and the far plane at 9000. The side planes pass through the eye: tx * -1000 + 1000 * tx = 0.
    const PlaneEquation expected[6] = {{0, 0, 1, 999},                         // near
                                       {0, 0, -1, 9000},                       // far
                                       {1 / lx, 0, tx / lx, 1000 * tx / lx},   // left
                                       {-1 / lx, 0, tx / lx, 1000 * tx / lx},  // right
                                       {0, -1 / ly, ty / ly, 1000 * ty / ly},  // top
                                       {0, 1 / ly, ty / ly, 1000 * ty / ly}};  // bottom
    for (int i = 0; i < 6; ++i) {
        const PlaneEquation& p = camera->planes_[i];
        EXPECT_NEAR(p.a, expected[i].a, 1e-4f) << i;
        EXPECT_NEAR(p.b, expected[i].b, 1e-4f) << i;
        EXPECT_NEAR(p.c, expected[i].c, 1e-4f) << i;
        // The tolerance grows with the distance, since float error does too: about 0.91 for the
        // far plane's 9000, but only about 0.11 for the near plane's 999.
        EXPECT_NEAR(p.d, expected[i].d, 1e-4f * std::fabs(expected[i].d) + 0.01f) << i;
    }

    // The frame copies the camera's planes and matrices into Graphics.
    graphics_->Update();
    EXPECT_EQ(graphics_->GetActiveCamera(), camera);
    EXPECT_EQ(graphics_->view_, camera->view_);
    EXPECT_EQ(graphics_->projection_, camera->projection_);
    EXPECT_EQ(graphics_->viewProjection_, camera->view_ * camera->projection_);
    EXPECT_EQ(graphics_->cameraPosition_, Vector3(0.0f, 0.0f, -1000.0f));

    // At z = 0 the view is 2·1000·tan(10°)·2 wide and half as high; boxes
    // of 10 units whose nearest corner is 3 units outside are culled.
    auto box = [](float x, float y, float z, float half) {
        return Bounds{Vector3(x - half, y - half, z - half), Vector3(x + half, y + half, z + half)};
    };
    struct Case {
        const char* what;
        Bounds box;
        bool inView;
    };
    // The half width and half height at z = 0, about 352.7 and 176.3. A box reaches to z = 5,
    // where the view is about 1.8 units wider on each side, so one that starts 3 units out is
    // still clear of the edge.
    const float edgeX = 1000.0f * tx, edgeY = 1000.0f * ty;
    const Case cases[] = {{"centre", box(0, 0, 0, 5), true},
                          {"beyond the right edge", box(edgeX + 8, 0, 0, 5), false},
                          {"across the right edge", box(edgeX + 4, 0, 0, 5), true},
                          {"beyond the left edge", box(-edgeX - 8, 0, 0, 5), false},
                          {"above the top", box(0, edgeY + 8, 0, 5), false},
                          {"below the bottom", box(0, -edgeY - 8, 0, 5), false},
                          {"behind the eye", box(0, 0, -1100, 5), false},
                          {"beyond the far plane", box(0, 0, 9100, 5), false}};
    for (const Case& c : cases) EXPECT_EQ(graphics_->IsInView(c.box), c.inView) << c.what;

    // The counted form counts.
    graphics_->culledObjects_ = graphics_->drawnObjects_ = 0;
    // One box in view and one beyond the right edge, so each counter has to go up exactly once.
    graphics_->IsInViewCounted(cases[0].box);
    graphics_->IsInViewCounted(cases[1].box);
    EXPECT_EQ(graphics_->drawnObjects_, 1u);
    EXPECT_EQ(graphics_->culledObjects_, 1u);
}

// UpdateMatrices multiplies the view with the projection it finds and refreshes the projection
// afterwards. A change of projection therefore reaches viewProjection_ one update late, and a
// reordering of those steps fails here.
TEST_F(CameraTest, TheViewProjectionPairsTheViewWithThePreviousProjection) {
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -1000.0f));
    camera->UpdateMatrices();
    const Matrix perspective = camera->projection_;
    // Holds after the first update already, because initialization has given the camera a
    // perspective projection to pair with.
    EXPECT_EQ(camera->viewProjection_, camera->view_ * perspective);

    graphics_->orthographic_ = true;
    camera->UpdateMatrices();
    // Still the perspective: the switch shows in the next update.
    EXPECT_EQ(camera->viewProjection_, camera->view_ * perspective);
    const Matrix orthographic = camera->projection_;
    EXPECT_NE(orthographic, perspective);
    // One unit a pixel, undistorted: a point half the back buffer off the
    // axis lands on the edge of the screen.
    const Vector3 corner =
        TransformPoint(Vector3(kViewWidth / 2, kViewHeight / 2, 500.0f), orthographic);
    // The scales are 2 / 80 and 2 / 40, so the point (40, 20) maps to 40 * 2 / 80 = 1 and 20 * 2 /
    // 40 = 1, the top right corner.
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    camera->UpdateMatrices();
    EXPECT_EQ(camera->viewProjection_, camera->view_ * orthographic);

    graphics_->orthographic_ = false;
    // The first update puts the perspective back into `projection_`, and the second carries it on
    // into `viewProjection_`.
    camera->UpdateMatrices();
    camera->UpdateMatrices();
    EXPECT_EQ(camera->projection_, perspective);

    // SetOrthographic takes sizes of a square screen.
    camera->SetOrthographic(200.0f, 200.0f, 1.0f, 10.0f);
    // A size of 200 on this back buffer gives both axes the scale 0.02, so a point 50 units off
    // the axis lies on the edge of the screen.
    EXPECT_FLOAT_EQ(camera->projection_(0, 0), 2.0f / 100.0f);
    EXPECT_FLOAT_EQ(camera->projection_(1, 1), 2.0f / 100.0f);
}

TEST_F(CameraTest, MovesAndFreeLook) {
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -1000.0f));
    // The expected length of one move: 30 is the camera's default speed in units a second.
    const float step = 30.0f * Core::GetDefaultFrameTime();
    const Vector3 along(3.0f, 0.0f, 0.0f), zero;
    // The direction's length of 3 must not count. It is normalized, so the camera goes one step
    // and not three.
    camera->Move(&along, true);
    ExpectNear(Position(camera), Vector3(step, 0.0f, -1000.0f), 1e-5f, "forwards");
    camera->Move(&along, false);
    // One step forwards and two backwards leave the camera one step behind its start.
    camera->Move(&along, false);
    ExpectNear(Position(camera), Vector3(-step, 0.0f, -1000.0f), 1e-5f, "backwards");
    // A zero vector has no direction to normalize and would turn the position into NaN, and a null
    // pointer has no vector at all. Both have to leave the camera where it is.
    camera->Move(&zero, true);
    camera->Move(nullptr, true);
    ExpectNear(Position(camera), Vector3(-step, 0.0f, -1000.0f), 1e-5f, "no move");

    input_ = std::make_unique<Input>();
    MouseMove start(10.0f, 10.0f);
    input_->HandleMessage(&start);
    camera->Update();  // remembers the mouse without turning
    ExpectNear(camera->forward_, Vector3(0, 0, 1), 1e-6f, "free look off");

    // Free look is switched on only after one update has stored the mouse position. The turn is
    // made from the difference to that stored position, here 110 - 10 = 100 pixels at 0.005
    // radians each.
    camera->SetFreeLook(true);
    MouseMove right(110.0f, 10.0f);
    input_->HandleMessage(&right);
    camera->Update();
    // 100 pixels: half a radian about the world's y axis.
    ExpectNear(camera->forward_, Vector3(std::sin(0.5f), 0.0f, std::cos(0.5f)), 1e-5f, "turned");
    ExpectNear(camera->right_, Vector3(std::cos(0.5f), 0.0f, -std::sin(0.5f)), 1e-5f, "right");
    camera->UpdateMatrices();
    // Turning about the world's y axis keeps the camera level, so up stays +y.
    ExpectNear(camera->up_, Vector3(0, 1, 0), 1e-5f, "up");
}

TEST_F(CameraTest, TheTransformsRotationTurnsTheViewWhenItInitializes) {
    const float half = 15.0f * 0.0174533f;  // 30 degrees about y
    // A quaternion holds the sine and cosine of half the angle, so 15 degrees here means a turn of
    // 30.
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -1000.0f),
                                Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));

    // Left-handed: a turn about +y takes +z towards +x.
    const float c = std::sqrt(3.0f) / 2.0f;
    // Already right before any matrix update, since the axes come from the rotation at
    // initialization: (sin 30, 0, cos 30) = (0.5, 0, 0.866).
    ExpectNear(camera->forward_, Vector3(0.5f, 0.0f, c), 1e-5f, "forward");
    camera->UpdateMatrices();
    ExpectNear(camera->up_, Vector3(0.0f, 1.0f, 0.0f), 1e-5f, "up");
    ExpectNear(camera->right_, Vector3(c, 0.0f, -0.5f), 1e-5f, "right");
    // What lies ahead of the eye is on the view's +z axis, its right on +x.
    const Vector3 eye = camera->GetTransform()->position_;
    // The view matrix moves the eye to the origin and turns the camera's axes onto the coordinate
    // axes, so 100 units along forward_ end at (0, 0, 100).
    ExpectNear(TransformPoint(eye + camera->forward_ * 100.0f, camera->view_),
               Vector3(0.0f, 0.0f, 100.0f), 1e-3f, "ahead");
    ExpectNear(TransformPoint(eye + camera->right_ * 10.0f, camera->view_),
               Vector3(10.0f, 0.0f, 0.0f), 1e-3f, "right of the eye");
}

TEST_F(CameraTest, RegistersAndLeavesGraphicsAndFollowsAResolutionChange) {
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    ASSERT_EQ(graphics_->GetCameras().size(), 2u);
    // The first camera to register becomes the active one, and a later one does not replace it.
    EXPECT_EQ(graphics_->GetActiveCamera(), first);
    // The active camera takes the window's size from the settings.
    EXPECT_EQ(first->viewport_.width, uint32_t(kViewWidth));
    EXPECT_EQ(first->viewport_.height, uint32_t(kViewHeight));
    // An inactive camera is not sized to the window, so its viewport keeps a width of 0.
    EXPECT_EQ(second->viewport_.width, 0u);
    EXPECT_EQ(first->viewport_.maxZ, 1.0f);
    // The ratio of the y scale to the x scale is the aspect, 80 / 40 = 2.
    EXPECT_FLOAT_EQ(first->projection_(1, 1) / first->projection_(0, 0), 2.0f);

    // The fractions are cut off, not rounded: 120.7 by 30.2 becomes 120 by 30.
    ASSERT_TRUE(graphics_->ChangeResolution(120.7f, 30.2f, false));
    EXPECT_EQ(first->viewport_.width, 120u);
    EXPECT_EQ(first->viewport_.height, 30u);
    first->UpdateMatrices();
    // The aspect comes from the truncated size, 120 / 30 = 4. The sizes passed in would give about
    // 3.997, which this comparison would not accept.
    EXPECT_FLOAT_EQ(first->projection_(1, 1) / first->projection_(0, 0), 4.0f);

    DeleteCameraObject(first);
    // Deleting the active camera leaves no dangling pointer behind, but no successor either: until
    // the next graphics update there is no active camera, and callers have to expect null.
    EXPECT_EQ(graphics_->GetActiveCamera(), nullptr);
    ASSERT_EQ(graphics_->GetCameras().size(), 1u);
    // The next frame only picks the first remaining camera.
    graphics_->Update();
    EXPECT_EQ(graphics_->GetActiveCamera(), second);
}

TEST_F(CameraTest, TheMouseRayMeetsTheGamePlaneThroughTheActiveCamera) {
    input_ = std::make_unique<Input>();
    // As the program wires them: the ray is seen through the frame's view.
    input_->SetViewSource([this](Input::View& view) {
        view.projection = graphics_->projection_;
        view.view = graphics_->view_;
        view.width = float(graphics_->presentParams_.backBufferWidth);
        view.height = float(graphics_->presentParams_.backBufferHeight);
        return true;
    });
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, -1000.0f));
    struct Case {
        Vector3 eye;
        float mouseX, mouseY;
        // Taken off the direction's x and y at the eye's distance.
        float correctionX, correctionY;
    };
    const float near = -1000.0f, middle = -2000.0f, far = -4000.0f;
    // Each depth has a correction formula of its own, so there is one case for each. At -1000 the
    // corrections are 0.0084 and 0.002, at -2000 they are 0.0048 and 0.0086, and at -4000 they are
    // 0.0026 and 0.0137.
    const Case cases[] = {
        {Vector3(0, 0, near), 40, 20, 0.000013f * near + 0.0214f, -0.00002f * near - 0.018f},
        {Vector3(100, 50, middle), 60, 10, 0.0000016f * middle + 0.008f,
         0.002f - 0.0000033f * middle},
        {Vector3(-30, 0, far), 0, 40, 0.0000016f * far + 0.009f, 0.0125f - 0.0000003f * far}};
    // The diagonal of the perspective matrix, about 5.67 for y and half of that for x. Dividing by
    // it turns screen coordinates into slopes.
    const float yScale = 1.0f / std::tan(10.0f * 0.0174533f), xScale = yScale / 2.0f;
    for (const Case& c : cases) {
        // The order matters: the eye is placed, graphics copies the matrices made from it, and
        // only then does the input build its ray from those. Swapped, the ray would belong to the
        // previous case.
        Position(camera) = c.eye;
        graphics_->Update();  // the frame's matrices
        MouseMove move(c.mouseX, c.mouseY);
        input_->HandleMessage(&move);
        input_->Update();

        // Pixels to the range -1 to 1, with y flipped because the mouse counts downwards: the
        // mouse at (60, 10) gives nx = 0.5 and ny = 0.5.
        const float nx = 2.0f * c.mouseX / kViewWidth - 1.0f,
                    ny = 1.0f - 2.0f * c.mouseY / kViewHeight;
        // The ray starts beside the eye, shifted by the screen coordinates in world units, and not
        // at the eye itself.
        const Vector3 origin(c.eye.x + nx, c.eye.y + ny, c.eye.z);
        const Vector3 direction(nx / xScale - c.correctionX, ny / yScale - c.correctionY, 1.0f);
        ExpectNear(input_->GetMouseRayOrigin(), origin, 1e-3f, "origin");
        ExpectNear(input_->GetMouseRayDirection(), direction, 1e-5f, "direction");
        const Vector3 point = input_->GetMousePoint();
        // The direction has z = 1, so going -eye.z times along it ends at z = 0. In the second
        // case x is 100.5 + 2000 * 0.1715, about 443.6. The tolerance is wider than the
        // direction's because its error is multiplied by up to 4000.
        ExpectNear(point, origin + direction * -c.eye.z, 0.02f, "point");
        EXPECT_EQ(point.z, 0.0f);
    }
}

TEST_F(CameraTest, TheMainCameraLoadsThroughTheFactoryAndKeepsItsFile) {
    const std::filesystem::path source(TestPaths::kSourceFolder);
    TempFolder& folder = DataFolder();
    // The object file names its components, and the factory finds each in the folder of its kind,
    // so all three files have to be copied before the load.
    const char* files[] = {"Objects/MainCamera.kvd", "Components/Transforms/MainCamera.kvd",
                           "Components/Cameras/MainCamera.kvd"};
    for (const char* file : files) folder.Write(file, ReadText((source / file).string()));

    Camera* camera = LoadCamera("Objects/MainCamera.kvd");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(graphics_->GetActiveCamera(), camera);
    EXPECT_EQ(Position(camera), Vector3(0.0f, 0.0f, -1500.0f));
    EXPECT_EQ(camera->map_, Camera::Color);
    EXPECT_TRUE(camera->isActive_);
    EXPECT_GT(camera->maxZSpeed_, 0.0f);
    // Screens move it between -1200 (the pause menu) and the game's depths.
    EXPECT_LE(camera->minZ_, 1200.0f);
    EXPECT_GE(camera->maxZ_, 1500.0f);
    // Its file is already as the camera writes it.
    EXPECT_EQ(folder.Read(files[2]), ReadText((source / files[2]).string()));

    // A second one comes from the cache, complete, and is not the active one.
    AssertRecorder recorder;
    Camera* second = LoadCamera("Objects/MainCamera.kvd");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(second->maxZ_, camera->maxZ_);
    EXPECT_EQ(graphics_->GetActiveCamera(), camera);
    EXPECT_EQ(folder.Read(files[2]), ReadText((source / files[2]).string()));
}

// A camera brings its file up to date when it is made: a file already up to
// date is not written at all (many programs and tests make the shipped
// camera at once, and one must never read the file half rewritten by
// another).
TEST_F(CameraTest, AFileAlreadyUpToDateIsLeftUntouched) {
    const std::filesystem::path source(TestPaths::kSourceFolder);
    TempFolder& folder = DataFolder();
    const char* files[] = {"Objects/MainCamera.kvd", "Components/Transforms/MainCamera.kvd",
                           "Components/Cameras/MainCamera.kvd"};
    for (const char* file : files) folder.Write(file, ReadText((source / file).string()));
    const std::filesystem::path data = folder.Path(files[2]);
    // A day back cannot be confused with the time of a write during the test, even where file
    // times are coarse.
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(data, long_ago);

    ASSERT_NE(LoadCamera("Objects/MainCamera.kvd"), nullptr);
    EXPECT_EQ(std::filesystem::last_write_time(data), long_ago);
    // Nothing but the camera's file may be in its folder, so a helper file from a write that
    // should not have happened would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(data.parent_path()))
        EXPECT_EQ(entry.path().filename(), "MainCamera.kvd") << "left behind: " << entry.path();
}

TEST_F(CameraTest, AHandWrittenFileGainsEveryLabelAndReadsBackTheSame) {
    TempFolder& folder = DataFolder();
    folder.Write("Objects/Eye.kvd", "Transform Eye.kvd\r\nCamera Eye.kvd\r\n");
    folder.Write("Components/Transforms/Eye.kvd",
                 "[Position] 0 , 0 , -700\r\n[Rotation] 0 , 0 , 0\r\n");
    // Has Windows line endings and no [ZoomResistance], so what is written back must differ from
    // it in both respects.
    folder.Write("Components/Cameras/Eye.kvd",
                 "[IsActive] 0\r\n[CameraSpeed] 100\r\n[Map] Depth\r\n[ViewportXPosition] 4\r\n"
                 "[ViewportYPosition] 5\r\n[ViewportWidth] 320\r\n[ViewportHeight] 200\r\n"
                 "[MaxSpeed] 75.5\r\n[MaxZSpeed] 12\r\n[MinZ] 450\r\n[MaxZ] 2500\r\n");
    Camera* camera = LoadCamera("Objects/Eye.kvd");
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->isActive_);
    EXPECT_EQ(camera->map_, Camera::Depth);
    EXPECT_EQ(camera->viewport_.x, 4u);
    EXPECT_EQ(camera->maxSpeed_, 75.5f);
    EXPECT_EQ(camera->maxZ_, 2500.0f);

    const std::string written = folder.Read("Components/Cameras/Eye.kvd");
    // Loading has rewritten the file in the camera's own form: one label a line, a space after the
    // value, a bare newline, and the absent [ZoomResistance] added with its default of 3.
    EXPECT_EQ(written,
              "[IsActive] 0 \n[CameraSpeed] 100 \n[Map] Depth \n[ViewportXPosition] 4 \n"
              "[ViewportYPosition] 5 \n[ViewportWidth] 320 \n[ViewportHeight] 200 \n"
              "[MaxSpeed] 75.5 \n[MaxZSpeed] 12 \n[MinZ] 450 \n[MaxZ] 2500 \n"
              "[ZoomResistance] 3 \n");
    // Read from disk again (not the cache), the values are the same.
    cache_.ReloadDataFiles();
    Camera* again = LoadCamera("Objects/Eye.kvd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->map_, Camera::Depth);
    EXPECT_EQ(again->viewport_.height, 200u);
    EXPECT_EQ(again->maxZSpeed_, 12.0f);
    EXPECT_EQ(folder.Read("Components/Cameras/Eye.kvd"), written);

    // A map id that names no target is written as a word that reads as Color,
    // so the values after it stay in place.
    again->map_ = 9;
    {
        // The inner block destroys the stream before the file is read back below.
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, "Components/Cameras/Odd.kvd"));
        again->Serialize(out);
    }
    EXPECT_NE(folder.Read("Components/Cameras/Odd.kvd").find("[Map] Error \n"), std::string::npos);
    folder.Write("Objects/Odd.kvd", "Transform Eye.kvd\nCamera Odd.kvd\n");
    Camera* odd = LoadCamera("Objects/Odd.kvd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->map_, Camera::Color);
    // Width and minimum depth come after [Map] in the file, so they are right only if the unknown
    // word was consumed as exactly one value.
    EXPECT_EQ(odd->viewport_.width, 320u);
    EXPECT_EQ(odd->minZ_, 450.0f);
}

TEST_F(CameraTest, BadValuesAreReportedAndNeverBreakTheFile) {
    TempFolder& folder = DataFolder();
    folder.Write("Components/Transforms/T.kvd", "[Position] 0 , 0 , -700 [Rotation] 0 , 0 , 0");
    // The middle part shared by the cases. It is complete, so what each case reports comes from
    // the values around it.
    const std::string good = "[ViewportWidth] 8 [ViewportHeight] 6 [MaxSpeed] 50 ";
    struct Case {
        const char* what;
        std::string file;
        const char* report;
        bool rewritten;
    };
    // The files fall into two groups. Where each label has something after it, a bad value is
    // reported, replaced and the file rewritten. Where a value is absent, the file is reported but
    // left alone, so nothing the user wrote is lost. A missing [ZoomResistance], absent in all of
    // them, does not prevent a rewrite.
    const Case cases[] = {
        {"unknown map",
         "[IsActive] 1 [CameraSpeed] 30 [Map] Depht [ViewportXPosition] 0 "
         "[ViewportYPosition] 0 " +
             good + "[MaxZSpeed] 9 [MinZ] 500 [MaxZ] 800",
         "unknown map \"Depht\"", true},
        {"negative viewport",
         "[IsActive] 1 [CameraSpeed] 30 [Map] Light [ViewportXPosition] -3 "
         "[ViewportYPosition] 0 " +
             good + "[MaxZSpeed] 9 [MinZ] 500 [MaxZ] 800",
         "[ViewportXPosition] -3 is negative", true},
        {"not a number",
         "[IsActive] 1 [CameraSpeed] nan [Map] Color [ViewportXPosition] 0 "
         "[ViewportYPosition] 0 " +
             good + "[MaxZSpeed] inf [MinZ] 500 [MaxZ] 800",
         "[MaxZSpeed] is not a finite number", true},
        {"no MaxZSpeed",
         "[IsActive] 1 [CameraSpeed] 30 [Map] Color [ViewportXPosition] 0 "
         "[ViewportYPosition] 0 " +
             good + "[MinZ] 500 [MaxZ] 800",
         "lacks values; it is not rewritten", false},
        {"label without value",
         "[IsActive] 1 [CameraSpeed] 30 [Map] Color [ViewportXPosition] 0 "
         "[ViewportYPosition] 0 " +
             good + "[MaxZSpeed] 9 [MinZ] 500 [MaxZ]",
         "lacks values; it is not rewritten", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets file names of its own, so the cache cannot hand it the data of an earlier
        // case.
        const std::string name = "C" + std::to_string(index++) + ".kvd";
        folder.Write("Objects/" + name, "Transform T.kvd Camera " + name);
        folder.Write("Components/Cameras/" + name, c.file);
        AssertRecorder recorder;
        Camera* camera = LoadCamera("Objects/" + name);
        ASSERT_NE(camera, nullptr) << c.what;
        EXPECT_TRUE(recorder.Saw(c.report)) << c.what;
        const std::string after = folder.Read("Components/Cameras/" + name);
        EXPECT_EQ(after != c.file, c.rewritten) << c.what;
        // Both nan and inf have to be replaced on loading, because one such value would spread
        // into the position with the next update.
        EXPECT_TRUE(std::isfinite(camera->cameraSpeed_) && std::isfinite(camera->maxZSpeed_))
            << c.what;
        // The camera still works with what it has.
        camera->Update();
        camera->UpdateMatrices();
        EXPECT_TRUE(std::isfinite(Position(camera).z)) << c.what;
        // A file that was left alone still lacks its values, so a read without reports can be
        // asked of the rewritten ones only.
        if (!c.rewritten) continue;
        // What was written reads back without a report.
        recorder.Clear();
        // Without this the second load would take its values from the cache and say nothing about
        // the file on disk.
        cache_.ReloadDataFiles();
        ASSERT_NE(LoadCamera("Objects/" + name), nullptr) << c.what;
        // Reports()[0] is evaluated only when the expectation fails, and then there is at least
        // one report. gtest skips the streamed message otherwise.
        EXPECT_EQ(recorder.Count(), 0u) << c.what << ": " << recorder.Reports()[0].message;
        EXPECT_EQ(folder.Read("Components/Cameras/" + name), after) << c.what;
    }
}

TEST_F(CameraTest, LevelOverridesStayOutOfTheCamerasOwnFile) {
    TempFolder& folder = DataFolder();
    // Already exactly as the camera writes it, so loading alone changes nothing and a difference
    // at the end can come only from the level's values.
    const std::string file =
        "[IsActive] 1 \n[CameraSpeed] 30 \n[Map] Color \n[ViewportXPosition] 0 \n"
        "[ViewportYPosition] 0 \n[ViewportWidth] 8 \n[ViewportHeight] 6 \n[MaxSpeed] 50 \n"
        "[MaxZSpeed] 9 \n[MinZ] 500 \n[MaxZ] 800 \n[ZoomResistance] 3 \n";
    folder.Write("Components/Cameras/Eye.kvd", file);
    folder.Write("Components/Transforms/Eye.kvd", "[Position] 0 , 0 , -700 [Rotation] 0 , 0 , 0");
    folder.Write("Objects/Eye.kvd", "Transform Eye.kvd Camera Eye.kvd");
    // The level repeats the camera's values with two changes, [Map] Normal and [MaxZ] 1900.
    // Overwrite 1 announces a component's values and Overwrite 0 ends them.
    folder.Write(
        "Levels/Test/GameObjects.kvd",
        "[Object] Eye.kvd\n[Overwrite] 1\n[Component] Camera\n[IsActive] 1 [CameraSpeed] 30 "
        "[Map] Normal [ViewportXPosition] 0 [ViewportYPosition] 0 [ViewportWidth] 8 "
        "[ViewportHeight] 6 [MaxSpeed] 50 [MaxZSpeed] 9 [MinZ] 500 [MaxZ] 1900\n"
        "[Overwrite] 0\n");
    ASSERT_TRUE(factory_.LoadLevel("Levels/Test/GameObjects.kvd"));
    ASSERT_EQ(graphics_->GetCameras().size(), 1u);
    EXPECT_EQ(graphics_->GetCameras()[0]->map_, Camera::Normal);
    EXPECT_EQ(graphics_->GetCameras()[0]->maxZ_, 1900.0f);
    // The changed values live in the loaded camera alone. Written to the shared file, they would
    // leak into other levels that use the same camera.
    EXPECT_EQ(folder.Read("Components/Cameras/Eye.kvd"), file);
}

TEST_F(CameraTest, ALevelSavedWithACameraLoadsBackWhole) {
    TempFolder& folder = DataFolder();
    folder.Write("Components/Cameras/Eye.kvd",
                 "[IsActive] 1 [CameraSpeed] 30 [Map] Color [ViewportXPosition] 0 "
                 "[ViewportYPosition] 0 [ViewportWidth] 8 [ViewportHeight] 6 [MaxSpeed] 50 "
                 "[MaxZSpeed] 9 [MinZ] 500 [MaxZ] 800");
    folder.Write("Components/Transforms/Eye.kvd", "[Position] 0 , 0 , -700 [Rotation] 0 , 0 , 0");
    folder.Write("Objects/Eye.kvd", "Transform Eye.kvd Camera Eye.kvd");
    // The marker follows the camera in the saved level. If the camera's part were read back too
    // short or too long, the marker's values would be garbled.
    folder.Write("Objects/Marker.kvd", "Transform Eye.kvd");
    GameObject* eye = factory_.CreateObject("Objects/Eye.kvd", true, true).Get();
    ASSERT_NE(eye, nullptr);
    Camera* camera = eye->GetComponent<Camera>();
    camera->map_ = Camera::Normal;
    camera->maxZ_ = 1900.0f;
    GameObject* marker = factory_.CreateObject("Objects/Marker.kvd", true, true).Get();
    ASSERT_NE(marker, nullptr);
    // The transform file says x = 0, so a 42 after loading can come only from the saved level.
    marker->GetComponent<Transform>()->position_.x = 42.0f;
    ASSERT_TRUE(factory_.SaveLevel("Level.kvd"));

    // Clears the factory first, so that the counts of two objects and one camera below describe
    // the loaded level alone.
    factory_.DestroyAll();
    AssertRecorder recorder;
    ASSERT_TRUE(factory_.LoadLevel("Level.kvd"));
    EXPECT_EQ(recorder.Count(), 0u);
    ASSERT_EQ(factory_.GetObjects().size(), 2u);
    ASSERT_EQ(graphics_->GetCameras().size(), 1u);
    EXPECT_EQ(graphics_->GetCameras()[0]->map_, Camera::Normal);
    EXPECT_EQ(graphics_->GetCameras()[0]->maxZ_, 1900.0f);
    // The last entry of the map is the object made last, which is the marker.
    GameObject* loadedMarker = factory_.GetObjects().rbegin()->second;
    EXPECT_EQ(loadedMarker->GetComponent<Transform>()->position_.x, 42.0f);
}

TEST_F(CameraTest, ACameraWithoutATransformIsReportedAndStaysStill) {
    AssertRecorder recorder;
    // Built by hand because MakeCamera would give the object a transform.
    GameObject* object = new GameObject;
    Camera* camera = new Camera;
    object->AddComponent(camera);
    object->Initialize();
    objects_.push_back(object);
    EXPECT_TRUE(recorder.Saw("has no \"Transform\""));
    const Vector3 direction(1.0f, 0.0f, 0.0f);
    // Each of the three calls needs the transform and has to do nothing without it instead of
    // following a null pointer. The view then keeps its initial value.
    camera->Update();
    camera->Move(&direction, true);
    camera->UpdateMatrices();
    EXPECT_EQ(camera->view_, Matrix());
}

}  // namespace
}  // namespace Vantorin
