package org.huntfall.jvmtest;

import com.kivo.Interface.NativeCallback;
import java.util.ArrayList;
import java.util.List;

/**
 * Plays the ad SDK for the JVM test of the Java bridge. The native test sets it up through the
 * bridge itself (so int and String arguments cross too): which channel to answer, which method
 * throws, and which results a request reports, on a thread of the SDK's own, as a real SDK
 * does.
 */
public final class SdkScript {
  private static final List<String> calls = new ArrayList<>();
  private static final List<Thread> reporters = new ArrayList<>();
  private static volatile int channel = 0;
  private static volatile String reports = "";
  private static volatile String failing = "";
  private static volatile String lastCallback = "";

  private SdkScript() {}

  /** Forgets every call and answers with channel 0, no reports and no failures. */
  public static synchronized void reset() {
    calls.clear();
    reporters.clear();
    channel = 0;
    reports = "";
    failing = "";
    lastCallback = "";
  }

  public static void setChannel(int number) {
    channel = number;
  }

  /** Results every later request reports, comma-separated ("2,1,3"); empty reports none. */
  public static void setReports(String csv) {
    reports = csv;
  }

  /** The method that throws from now on; empty for none. */
  public static void setFailing(String method) {
    failing = method;
  }

  public static synchronized int callCount(String method) {
    int n = 0;
    for (String c : calls) {
      if (c.equals(method)) n++;
    }
    return n;
  }

  /** Blocks until every reporting thread started so far has made all its reports. */
  public static void awaitReporters() throws InterruptedException {
    List<Thread> started;
    synchronized (SdkScript.class) {
      started = new ArrayList<>(reporters);
    }
    for (Thread t : started) t.join();
  }

  /** 1 when the last callback's Object methods behaved as Java expects of any object. */
  public static int lastCallbackBehaves() {
    return lastCallback.startsWith("NativeProxy#") ? 1 : 0;
  }

  public static int channel() {
    return channel;
  }

  public static void call(String method) {
    synchronized (SdkScript.class) {
      calls.add(method);
    }
    if (method.equals(failing)) throw new IllegalStateException(method + " is not available on this device");
  }

  public static void request(String method, NativeCallback callback) {
    call(method);
    if (callback == null) throw new NullPointerException(method + " needs a callback");
    // A proxy is an object like any other: these must be answered on the Java side.
    boolean sane = callback.equals(callback) && !callback.equals(null) && callback.hashCode() == callback.hashCode();
    lastCallback = sane ? callback.toString() : "broken";
    final String csv = reports;
    if (csv.isEmpty()) return;
    Thread reporter = new Thread(() -> {
      for (String s : csv.split(",")) callback.onResult(Integer.parseInt(s.trim()));
    }, "sdk-reporter");
    synchronized (SdkScript.class) {
      reporters.add(reporter);
    }
    reporter.start();
  }
}
