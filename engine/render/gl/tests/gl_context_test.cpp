/*
 * Makes OpenGL contexts without a window or the engine, and checks that one can clear a small
 * framebuffer to a colour read back as pixels, and that one outlives another made beside it.
 */
#include "engine/render/gl/gl_context.h"

#include <gtest/gtest.h>

// Must come before the header, which declares the GL functions as prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>

namespace tarvik::gl {
namespace {

TEST(OffscreenContext, GivesACoreContextThatDrawsIntoAFramebuffer)
{
    std::string error;
    auto context = OffscreenContext::Create(&error);
    ASSERT_TRUE(context) << error;
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 33);

    GLuint colour = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // Half of 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

TEST(OffscreenContext, TwoContextsLiveSideBySide)
{
    auto first = OffscreenContext::Create();
    auto second = OffscreenContext::Create();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->MakeCurrent());
    // The context made last goes first; the remaining one must still become current afterwards.
    second.reset();
    EXPECT_TRUE(first->MakeCurrent());
}

} // namespace
} // namespace tarvik::gl
