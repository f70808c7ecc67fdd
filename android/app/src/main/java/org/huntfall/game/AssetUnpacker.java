package org.huntfall.game;

import android.content.Context;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.util.Log;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * Copies the game's assets (the APK's "huntfall" folder) into the app's storage, where the
 * native game reads them as files. Once per installed version: a stamp names the version the
 * copy belongs to, and a new copy is made beside the old one and swapped in only when complete,
 * so an interrupted unpack never leaves a half folder in use. The save file is elsewhere and is
 * never touched.
 */
final class AssetUnpacker {
  private static final String TAG = "Huntfall";
  private static final String FOLDER = "huntfall";
  private static final String STAMP = ".unpacked";

  private AssetUnpacker() {}

  static File unpack(Context context) {
    File base = context.getNoBackupFilesDir();
    File target = new File(base, "assets");
    String version = installedVersion(context);
    if (version.equals(read(new File(target, STAMP)))) return target;
    File fresh = new File(base, "assets.new");
    File old = new File(base, "assets.old");
    try {
      delete(fresh);
      copy(context.getAssets(), FOLDER, fresh);
      write(new File(fresh, STAMP), version);
      delete(old);
      if (target.exists() && !target.renameTo(old)) throw new IOException("cannot move " + target + " aside");
      if (!fresh.renameTo(target)) throw new IOException("cannot move " + fresh + " into place");
      delete(old);
    } catch (IOException e) {
      Log.e(TAG, "unpacking the game's assets failed: " + e);
    }
    return target;
  }

  private static String installedVersion(Context context) {
    try {
      return String.valueOf(context.getPackageManager()
          .getPackageInfo(context.getPackageName(), 0).lastUpdateTime);
    } catch (PackageManager.NameNotFoundException e) {
      return "unknown";
    }
  }

  private static void copy(AssetManager apk, String from, File to) throws IOException {
    String[] children = apk.list(from);
    if (children != null && children.length > 0) {
      if (!to.isDirectory() && !to.mkdirs()) throw new IOException("cannot make " + to);
      for (String child : children) copy(apk, from + "/" + child, new File(to, child));
      return;
    }
    try (InputStream in = apk.open(from); OutputStream out = new FileOutputStream(to)) {
      byte[] buffer = new byte[64 * 1024];
      for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
    }
  }

  private static String read(File file) {
    try (InputStream in = new FileInputStream(file)) {
      byte[] bytes = new byte[256];
      int n = in.read(bytes);
      return n > 0 ? new String(bytes, 0, n, StandardCharsets.UTF_8) : "";
    } catch (IOException e) {
      return "";
    }
  }

  private static void write(File file, String text) throws IOException {
    try (OutputStream out = new FileOutputStream(file)) {
      out.write(text.getBytes(StandardCharsets.UTF_8));
    }
  }

  private static void delete(File file) {
    File[] children = file.listFiles();
    if (children != null) for (File child : children) delete(child);
    file.delete();
  }
}
