#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "HiddenGLWindow.h"
#include "KeepDriversLoaded.h"
#include "platform/TweakScreen.h"

namespace Vantorin {
namespace {

// The bars drawn into a real OpenGL 3.3 core context (offscreen when headless).
TEST(TweakDrawGLTest, DrawsBarsIntoTheContext) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = OpenHiddenGLWindow("TweakDrawGLTest", 320, 240);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    KeepDriversLoaded();

    ASSERT_EQ(TwInit(TW_OPENGL_CORE, nullptr), 1);
    TwWindowSize(320, 240);
    TwBar* bar = TwNewBar("Quorvel");
    float value = 1.0f;
    TwAddVarRW(bar, "Value", TW_TYPE_FLOAT, &value, "");
    TwDefine("Quorvel color='255 0 0' size='200 150'");

    uint8_t pixel[4] = {};
    for (int frame = 0; frame < 2; ++frame) {
        glViewport(0, 0, 320, 240);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(TwDraw(), 1);
        // Inside the title bar of the first bar (rows counted from the bottom).
        glReadPixels(100, 240 - 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        SDL_GL_SwapWindow(window);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(pixel[0], 150);
    EXPECT_LT(pixel[1], 60);

    // A size of 0 gives the device objects up; the next size brings them back.
    TwWindowSize(0, 0);
    EXPECT_EQ(TwDraw(), 0);
    TwWindowSize(320, 240);
    EXPECT_EQ(TwDraw(), 1);
    EXPECT_EQ(TwTerminate(), 1);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace Vantorin
