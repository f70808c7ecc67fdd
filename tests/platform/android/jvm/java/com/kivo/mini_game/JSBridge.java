package com.kivo.mini_game;

import com.kivo.Interface.NativeCallback;
import org.huntfall.jvmtest.SdkScript;

/**
 * Stands in for the ad SDK's bridge class with exactly the static methods, and signatures, that
 * the game calls. What each one does is played by {@link SdkScript}.
 */
public final class JSBridge {
  private JSBridge() {}

  public static void showVideo(NativeCallback callback) {
    SdkScript.request("showVideo", callback);
  }

  public static void showBanner(NativeCallback callback) {
    SdkScript.request("showBanner", callback);
  }

  public static void hideBanner() {
    SdkScript.call("hideBanner");
  }

  public static void showInter(NativeCallback callback) {
    SdkScript.request("showInter", callback);
  }

  public static void hideInter() {
    SdkScript.call("hideInter");
  }

  public static void showInterVideo(NativeCallback callback) {
    SdkScript.request("showInterVideo", callback);
  }

  public static void showPrivacy() {
    SdkScript.call("showPrivacy");
  }

  public static void jumpLeisureSubject() {
    SdkScript.call("jumpLeisureSubject");
  }

  public static void clickBtnToAd() {
    SdkScript.call("clickBtnToAd");
  }

  public static int getChannel() {
    SdkScript.call("getChannel");
    return SdkScript.channel();
  }
}
