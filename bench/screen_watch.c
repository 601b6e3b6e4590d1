/* Watches the X screen every 50 ms and reports when it changes, for the
 * first-paint benchmark. A change counts only when more than MIN_PIXELS
 * pixels differ from the last counted frame, so a blinking caret does not
 * keep a program "busy".
 *
 *   screen_watch STILL_MS MAX_MS [FRAME_DIR]
 *
 * Prints "change <epoch ms> <pixels>" per counted change and ends with
 * "end <epoch ms> last <epoch ms>" after STILL_MS without a counted change
 * (counted from the first change) or after MAX_MS. With FRAME_DIR, every
 * counted frame is written there as a quarter-size PPM named by its time. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static long long nowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void writeFrame(const char* dir, long long t, const uint32_t* px, int w, int h, int stride) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%lld.ppm", dir, t);
  FILE* f = fopen(path, "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", w / 4, h / 4);
  for (int y = 0; y + 3 < h; y += 4)
    for (int x = 0; x + 3 < w; x += 4) {
      uint32_t p = px[(size_t)y * stride + x];
      unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(rgb, 1, 3, f);
    }
  fclose(f);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: screen_watch STILL_MS MAX_MS [FRAME_DIR]\n");
    return 2;
  }
  const long long stillMs = atoll(argv[1]), maxMs = atoll(argv[2]);
  const char* frameDir = argc > 3 ? argv[3] : NULL;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "screen_watch: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes wa;
  XGetWindowAttributes(d, root, &wa);
  const int w = wa.width, h = wa.height;
  XShmSegmentInfo shm;
  XImage* img = XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap,
                                NULL, &shm, w, h);
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * h, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  shmctl(shm.shmid, IPC_RMID, NULL);
  const int stride = img->bytes_per_line / 4;
  const size_t n = (size_t)stride * h;
  uint32_t* last = calloc(n, 4);
  const long minPixels = 400;
  const long long start = nowMs();
  long long lastChange = 0;
  int first = 1;
  for (;;) {
    const long long t = nowMs();
    XShmGetImage(d, root, img, 0, 0, AllPlanes);
    const uint32_t* px = (const uint32_t*)img->data;
    long diff = 0;
    for (size_t i = 0; i < n; i++) diff += (px[i] & 0xffffff) != (last[i] & 0xffffff);
    if (first || diff > minPixels) {
      memcpy(last, px, n * 4);
      if (!first) {
        lastChange = t;
        printf("change %lld %ld\n", t, diff);
        fflush(stdout);
      }
      if (frameDir) writeFrame(frameDir, t, px, w, h, stride);
      first = 0;
    }
    if ((lastChange && t - lastChange >= stillMs) || t - start >= maxMs) break;
    const long long spent = nowMs() - t;
    if (spent < 50) {
      struct timespec ts = {0, (long)(50 - spent) * 1000000L};
      nanosleep(&ts, NULL);
    }
  }
  printf("end %lld last %lld\n", nowMs(), lastChange);
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
