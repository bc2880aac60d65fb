// The SDL input backend with SDL's own touch events: every finger is a pointer of its own, placed
// in the window's pixels; the same finger id on two touch screens is two fingers; a game sent to
// the background lets go of its fingers. SDL's dummy video driver gives the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"

namespace rm::test {
namespace {

class SdlFingersTest : public ::testing::Test {
protected:
    SdlFingersTest() {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("fingers", 0, 0, 400, 200, SDL_WINDOW_HIDDEN);
    }
    ~SdlFingersTest() override {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void finger(Uint32 type, SDL_TouchID screen, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = screen;
        e.tfinger.fingerId = id;
        e.tfinger.windowID = SDL_GetWindowID(window);
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void frame() {
        input.begin_frame();
        sdl.pump(input, window);
    }
    SDL_Window* window = nullptr;
    SdlInput sdl;
    Input input;
};

TEST_F(SdlFingersTest, TwoFingersAreTwoPointersInTheWindowsPixels) {
    ASSERT_NE(window, nullptr) << SDL_GetError();
    finger(SDL_FINGERDOWN, 1, 10, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 1, 11, 0.75f, 0.5f);
    frame();
    ASSERT_EQ(input.fingers_held(), 2);
    EXPECT_EQ(input.pointers()[1].position_px, Vec2(100, 100));
    EXPECT_EQ(input.pointers()[2].position_px, Vec2(300, 100));
    EXPECT_TRUE(input.plays_by_touch());
    finger(SDL_FINGERMOTION, 1, 11, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 1, 10, 0.25f, 0.5f);
    frame();
    EXPECT_EQ(input.pointers()[2].position_px, Vec2(200, 50)) << "only the finger that moved";
    EXPECT_TRUE(input.pointers()[1].released);
    frame();
    EXPECT_EQ(input.fingers_held(), 1);
    EXPECT_FALSE(input.pointer().held) << "fingers make no mouse";
    // The first finger of a second touch screen is another finger.
    finger(SDL_FINGERDOWN, 2, 11, 0.1f, 0.1f);
    frame();
    EXPECT_EQ(input.fingers_held(), 2);
    // Sent to the background, the game lets go of every finger.
    SDL_Event e{};
    e.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(input.fingers_held(), 0);
}

}  // namespace
}  // namespace rm::test
