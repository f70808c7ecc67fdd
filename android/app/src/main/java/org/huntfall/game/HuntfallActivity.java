package org.huntfall.game;

import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.WindowInsets;
import android.view.WindowManager;
import java.io.File;
import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's, which runs the native game on a thread of its own, plus what the
 * game asks of the phone. It unpacks the assets before the game starts, hands the game its
 * asset folder and its save file (in the app's private storage) on the command line, and
 * reports the screen's safe area, which native code reads through the Java bridge.
 */
public class HuntfallActivity extends SDLActivity {
  private static volatile int insetLeft;
  private static volatile int insetTop;
  private static volatile int insetRight;
  private static volatile int insetBottom;

  private File assets;

  @Override
  protected void onCreate(Bundle savedInstanceState) {
    // The game reads files, not the APK: unpack before SDL starts it in super.onCreate.
    assets = AssetUnpacker.unpack(this);
    super.onCreate(savedInstanceState);
    if (Build.VERSION.SDK_INT >= 28) {
      // Draw under a notch on its short edge too; the game's widgets keep clear of it.
      getWindow().getAttributes().layoutInDisplayCutoutMode =
          WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
    }
    getWindow().getDecorView().setOnApplyWindowInsetsListener((view, insets) -> {
      record(insets);
      return view.onApplyWindowInsets(insets);
    });
  }

  @Override
  protected String[] getLibraries() {
    return new String[] {"SDL2", "SDL2_mixer", "SDL2_ttf", "huntfall"};
  }

  @Override
  protected String[] getArguments() {
    // The save file lives with the app's files, which Android backs up; the unpacked assets do not.
    File prefs = new File(getFilesDir(), "prefs.sqlite3");
    return new String[] {"--assets", assets.getPath(), "--prefs", prefs.getPath()};
  }

  private static void record(WindowInsets insets) {
    if (Build.VERSION.SDK_INT < 28) return;
    DisplayCutout cutout = insets.getDisplayCutout();
    insetLeft = cutout != null ? cutout.getSafeInsetLeft() : 0;
    insetTop = cutout != null ? cutout.getSafeInsetTop() : 0;
    insetRight = cutout != null ? cutout.getSafeInsetRight() : 0;
    insetBottom = cutout != null ? cutout.getSafeInsetBottom() : 0;
  }

  // Called from native code, any thread: pixels a notch or a rounded corner covers at each edge.
  public static int safeInsetLeft() {
    return insetLeft;
  }

  public static int safeInsetTop() {
    return insetTop;
  }

  public static int safeInsetRight() {
    return insetRight;
  }

  public static int safeInsetBottom() {
    return insetBottom;
  }
}
